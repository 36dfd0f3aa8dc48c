#!/usr/bin/env bash
# Installs what is missing, builds Vesk with every test and runs them all.
# BUILD_DIR and the CMake options can be given, for the sanitizer build;
# CTEST_ARGS adds ctest options (the sanitizer pass leaves out `-LE soffice|locale`).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/tools/deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build"
# shellcheck disable=SC2086
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ${CTEST_ARGS:-}
