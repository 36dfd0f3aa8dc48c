#!/usr/bin/env bash
# Installs what is missing, builds Vesk and starts it in the current folder
# (the program keeps its database and settings where it starts). Run it as
# yourself: it asks for sudo only to install packages. Started through sudo
# all the same, it installs as root, then builds and starts Vesk as the user
# who called sudo, with that user's environment.
# VESK_SKIP_PACKAGES=1 leaves the packages alone; BUILD_DIR is the build
# folder (build/, which tools/test.sh shares).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
# shellcheck source=SCRIPTDIR/asUser.sh
. "$here/tools/asUser.sh"
if vesk_under_sudo; then
  [ "${VESK_SKIP_PACKAGES:-}" = 1 ] || "$here/tools/deps.sh" run
  vesk_take_back "$build"
  vesk_take_back_data
  # The program then runs in this very process, as the user.
  vesk_user_command
  exec "${vesk_cmd[@]}" VESK_SKIP_PACKAGES=1 BUILD_DIR="$build" "$here/tools/run.sh" "$@"
fi
[ "${VESK_SKIP_PACKAGES:-}" = 1 ] || "$here/tools/deps.sh" run
vesk_check_build_owner "$build"
vesk_check_data_owner
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" >/dev/null
else
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target vesk
exec "$build/vesk" "$@"
