#!/usr/bin/env bash
# Installs what is missing, builds Vesk and installs it into /usr/local (or
# PREFIX): the program `vesk`, its menu entry and icon. Run it as yourself:
# it builds as you (in build/, which tools/run.sh shares) and asks for sudo
# to install packages and to copy the program into the system.
# VESK_SKIP_PACKAGES=1 leaves the packages alone; BUILD_DIR is the build
# folder; DESTDIR stages the installation below another folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
prefix=${PREFIX:-/usr/local}
# shellcheck source=SCRIPTDIR/asUser.sh
. "$here/tools/asUser.sh"

build_it() {
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" >/dev/null
  else
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  # Everything that is installed: the program, its modules and its icons.
  cmake --build "$build" --target vesk vesk_download vesk_print vesk_icons
}

[ "${VESK_SKIP_PACKAGES:-}" = 1 ] || "$here/tools/deps.sh" run
as_root=()
if vesk_under_sudo; then
  vesk_take_back "$build"
  vesk_as_user here="$here" build="$build" bash -c "set -euo pipefail; $(declare -f build_it); build_it"
  owner=$SUDO_USER
else
  vesk_check_build_owner "$build"
  build_it
  owner=$(id -un)
  if [ "$(id -u)" -ne 0 ] && [ -z "${DESTDIR:-}" ]; then
    command -v sudo >/dev/null || { echo "Installing into $prefix needs root: run this as root (su -)." >&2; exit 1; }
    as_root=(sudo)
  fi
fi
# Stripped: the debugging information would name the build folder.
"${as_root[@]}" env DESTDIR="${DESTDIR:-}" cmake --install "$build" --prefix "$prefix" --strip
# The install writes its list of files (and the menu entry) into the build
# folder: they stay the user's. The link itself, never what it points to:
# the folder is the user's, a link in it may point anywhere.
"${as_root[@]}" find "$build" -maxdepth 2 ! -user "$owner" -exec chown -h "$owner:" {} +
# The desktop's caches of menu entries and icons, where it keeps them.
if [ -z "${DESTDIR:-}" ]; then
  if command -v update-desktop-database >/dev/null; then
    "${as_root[@]}" update-desktop-database -q "$prefix/share/applications" || true
  fi
  if command -v gtk-update-icon-cache >/dev/null; then
    "${as_root[@]}" gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" || true
  fi
fi
echo "Vesk is installed in ${DESTDIR:-}$prefix: start it from the menu (its data goes into ~/Vesk), or run vesk in a folder of your own."
