#!/usr/bin/env bash
# Installs what is missing, builds Vesk and installs it into /usr/local (or
# PREFIX): the program `vesk`, its menu entry and icon. Run it as yourself:
# it builds as you (in build/, which tools/run.sh shares), stages the
# installation as you (below build/), and asks for sudo to install packages
# and to copy the staged files into the system; root writes nothing in the
# build folder. tools/uninstall.sh removes what it installed.
# VESK_SKIP_PACKAGES=1 leaves the packages alone; BUILD_DIR is the build
# folder; DESTDIR stages the installation below another folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
prefix=${PREFIX:-/usr/local}
# shellcheck source=SCRIPTDIR/asUser.sh
. "$here/tools/asUser.sh"

# As the user: builds what is installed (the program, its modules and its
# icons) and stages it. Stripped: the debugging information would name the
# build folder.
build_and_stage() {
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" >/dev/null
  else
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$build" --target vesk vesk_download vesk_print vesk_icons
  rm -rf -- "$build/install-stage"
  mkdir -m 700 -- "$build/install-stage"
  DESTDIR="$build/install-stage" cmake --install "$build" --prefix "$prefix" --strip >/dev/null
}

[ "${VESK_SKIP_PACKAGES:-}" = 1 ] || "$here/tools/deps.sh" run
as_root=()
if vesk_under_sudo; then
  vesk_take_back "$build"
  vesk_as_user here="$here" build="$build" prefix="$prefix" bash -c "set -euo pipefail; $(declare -f build_and_stage); build_and_stage"
else
  vesk_check_build_owner "$build"
  build_and_stage
  # Root only for a prefix the user may not write (not ~/.local, say).
  writable=$prefix
  while [ ! -e "$writable" ]; do writable=$(dirname "$writable"); done
  if [ "$(id -u)" -ne 0 ] && [ -z "${DESTDIR:-}" ] && [ ! -w "$writable" ]; then
    command -v sudo >/dev/null || { echo "Installing into $prefix needs root: run this as root (su -)." >&2; exit 1; }
    as_root=(sudo)
  fi
fi
caches=(--caches)
[ -z "${DESTDIR:-}" ] || caches=()
menu=$(cd "$build/install-stage$prefix" && find . -type f -name vesk-menu -print -quit)
"${as_root[@]}" "$here/tools/copyInstall.sh" "$build/install-stage$prefix" "${DESTDIR:-}$prefix" "${caches[@]}"
if vesk_under_sudo; then
  vesk_as_user rm -rf -- "$build/install-stage"
else
  rm -rf -- "$build/install-stage"
fi

removal=tools/uninstall.sh
[ "$prefix" = /usr/local ] || removal="PREFIX=$prefix $removal"
[ -z "${DESTDIR:-}" ] || removal="DESTDIR=$DESTDIR $removal"
echo "Vesk is installed in ${DESTDIR:-}$prefix ($removal removes it)."
[ -z "${DESTDIR:-}" ] || exit 0
# Where the desktop looks for menu entries and icons, and the shell for
# programs: a prefix outside them needs adding, for the user who starts it.
reads_share=
IFS=: read -ra dirs <<<"${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
for dir in "${dirs[@]}"; do
  [ "$(realpath -m -- "$dir")" = "$(realpath -m -- "$prefix/share")" ] && reads_share=1
done
on_path=
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
  [ "$(realpath -m -- "$dir")" = "$(realpath -m -- "$prefix/bin")" ] && on_path=1
done
if [ -n "$reads_share" ]; then
  echo "Start it from the menu (its data goes into ~/Vesk), or run vesk in a folder of your own."
else
  cat <<MSG
The desktop does not look for menu entries in $prefix/share: for Vesk to be in
the menu, add it to XDG_DATA_DIRS where your session is set up, e.g. in ~/.profile
  export XDG_DATA_DIRS=$prefix/share:\${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
and log in again. Until then, start it with $prefix/${menu#./} (its data goes into ~/Vesk).
MSG
fi
if [ -z "$on_path" ]; then
  cat <<MSG
$prefix/bin is not on the PATH: to run vesk in a folder of your own, add it, e.g. in ~/.profile
  export PATH=$prefix/bin:\$PATH
or run $prefix/bin/vesk.
MSG
fi
