#!/usr/bin/env bash
# Installs what is missing, builds Vesk with every test and runs them all.
# Run it as yourself: it asks for sudo only to install packages; started
# through sudo, it builds and tests as the user who called sudo (as
# tools/run.sh does, with which it shares build/).
# BUILD_DIR and the CMake options can be given, for the sanitizer build;
# CTEST_ARGS adds ctest options (the sanitizer pass leaves out `-LE soffice|locale|install`);
# VESK_SKIP_PACKAGES=1 leaves the packages alone. It stops first when the
# repository tracks one of the files Vesk makes where it runs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
# shellcheck source=SCRIPTDIR/asUser.sh
. "$here/tools/asUser.sh"
if vesk_under_sudo; then
  [ "${VESK_SKIP_PACKAGES:-}" = 1 ] || "$here/tools/deps.sh"
  vesk_take_back "$build"
  vesk_user_command
  exec "${vesk_cmd[@]}" VESK_SKIP_PACKAGES=1 BUILD_DIR="$build" CTEST_ARGS="${CTEST_ARGS:-}" \
    "$here/tools/test.sh" "$@"
fi
[ "${VESK_SKIP_PACKAGES:-}" = 1 ] || "$here/tools/deps.sh"
"$here/tools/trackedData.sh"
vesk_check_build_owner "$build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build"
# shellcheck disable=SC2086
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ${CTEST_ARGS:-}
