#!/usr/bin/env bash
# Installs what is missing, builds Vesk with every test and runs them all.
# BUILD_DIR and the CMake options can be given, for the sanitizer build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/tools/deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build"
# CTEST_ARGS: more ctest options (the sanitizer pass leaves out the soffice label).
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ${CTEST_ARGS:-}
