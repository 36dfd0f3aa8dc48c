#!/usr/bin/env bash
# Installs the Debian 12 packages Vesk needs, asking for sudo only when one
# is missing. Checks each package first, so a second run costs nothing.
#   tools/deps.sh run    what building and running Vesk needs, and an office
#                        that shows Word and Excel documents when the
#                        desktop has none (tools/run.sh, tools/install.sh)
#   tools/deps.sh        that and what the tests need (tools/test.sh)
# With VESK_DEPS_DRY_RUN=1 it only prints the packages it would install.
# An install that would remove packages (the windowed LibreOffice replaces
# the window-less one) says which, and asks; without a terminal it removes
# nothing unless VESK_REPLACE_PACKAGES=1.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=SCRIPTDIR/asUser.sh
. "$here/tools/asUser.sh"
what=${1:-test}

# Building and running.
build_packages=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-5compat-dev libqt6sql6-sqlite
  libsqlite3-dev libicu-dev libquazip1-qt6-dev libpugixml-dev qt6-translations-l10n xdg-utils
  sqlite3 # tools/run.sh reads the objects' names of a database it moves out of the source tree
)
# The tests.
packages=(
  lld fonts-dejavu-core xvfb xauth openbox x11-utils imagemagick librsvg2-bin zint
  python3-docx python3-docxtpl python3-openpyxl python3-pil poppler-utils zxing-cpp-tools locales
  desktop-file-utils appstream
)

installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)" = "install ok installed" ]
}

missing_of() {
  local p
  for p in "$@"; do installed "$p" || printf '%s\n' "$p"; done
}

# Root, through sudo when not root already; asked for only when needed.
sudo_cmd=()
need_root() {
  [ "$(id -u)" -eq 0 ] && return 0
  if ! command -v sudo >/dev/null; then
    echo "Installing packages needs root, and sudo is not installed: run tools/deps.sh $what as root (su -)." >&2
    exit 1
  fi
  sudo_cmd=(sudo)
}
updated=
# What installing packages $@ would remove, one a line: Debian's window-less
# LibreOffice and the windowed one exclude each other, so installing one
# flavour replaces the other.
removed_by() {
  LC_ALL=C apt-get -s install --no-install-recommends "$@" 2>/dev/null | sed -n 's/^Remv \([^ ]*\).*/\1/p' || true
}
# Whether to go on with an install that removes packages $@: asked at a
# terminal; without one (CI, a pipe) only when VESK_REPLACE_PACKAGES=1.
may_remove() {
  echo "Installing them removes: $*"
  case " $* " in
    *-nogui\ *) echo "(That is LibreOffice without its windows, which converts files but shows none; its" \
                      "windowed flavour shows the documents Vesk fills.)" ;;
  esac
  [ "${VESK_REPLACE_PACKAGES:-}" = 1 ] && return 0
  if [ -t 0 ]; then
    local answer
    read -r -p "Replace them? [y/N] " answer || answer=
    case $answer in [yY]*) return 0 ;; esac
  else
    echo "No terminal to ask: nothing is replaced (VESK_REPLACE_PACKAGES=1 lets it replace them)."
  fi
  return 1
}
apt_install() {
  [ $# -eq 0 ] && return 0
  local removed=()
  if [ "${VESK_DEPS_DRY_RUN:-}" = 1 ]; then
    printf 'would install: %s\n' "$*"
    mapfile -t removed < <(removed_by "$@")
    [ ${#removed[@]} -eq 0 ] || printf 'would ask before removing: %s\n' "${removed[*]}"
    return 0
  fi
  need_root
  export DEBIAN_FRONTEND=noninteractive
  [ -n "$updated" ] || "${sudo_cmd[@]}" apt-get update -qq
  updated=1
  mapfile -t removed < <(removed_by "$@")
  if [ ${#removed[@]} -gt 0 ]; then
    echo "To install: $*"
    if ! may_remove "${removed[@]}"; then
      echo "Not installed: $*"
      return 0
    fi
  fi
  echo "Installing: $*"
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$@"
}

needed=("${build_packages[@]}")
[ "$what" = run ] || needed+=("${packages[@]}")
mapfile -t missing < <(missing_of "${needed[@]}")
apt_install "${missing[@]}"

# Whether the desktop shows a file of this type: the handler xdg-mime names
# (asked as the user, whose desktop it is) must be there, and LibreOffice's
# window-less packages count as none: they show nothing.
shows() {
  local type=$1 handler dir dirs
  if vesk_under_sudo; then
    handler=$(vesk_as_user xdg-mime query default "$type" 2>/dev/null || true)
  else
    handler=$(xdg-mime query default "$type" 2>/dev/null || true)
  fi
  [ -n "$handler" ] || return 1
  case $handler in
    libreoffice-*) installed libreoffice-core || return 1 ;;
  esac
  local home=$HOME
  if vesk_under_sudo; then vesk_user_account; home=$vesk_home; fi
  dirs="${XDG_DATA_HOME:-$home/.local/share}:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
  dirs+=":/var/lib/flatpak/exports/share:$home/.local/share/flatpak/exports/share:/var/lib/snapd/desktop"
  IFS=: read -ra dirs <<<"$dirs"
  for dir in "${dirs[@]}"; do
    [ -e "$dir/applications/$handler" ] && return 0
  done
  return 1
}

office=()
if [ "$what" = run ]; then
  # A Word or Excel template's button hands the filled copy to the desktop.
  if ! shows application/vnd.openxmlformats-officedocument.wordprocessingml.document ||
     ! shows application/vnd.openxmlformats-officedocument.spreadsheetml.sheet; then
    mapfile -t office < <(missing_of libreoffice-writer libreoffice-calc)
  fi
else
  # The tests convert and render with either flavour: one already there is
  # kept (Debian's window-less packages and the windowed ones exclude each
  # other, so installing one would remove the other).
  for p in libreoffice-writer libreoffice-calc; do
    installed "$p" || installed "$p-nogui" || office+=("$p-nogui")
  done
fi
apt_install "${office[@]}"

[ "$what" = run ] && exit 0
# The users' own locales, which the locale-labelled test runs need.
locales=(ru_RU.UTF-8 de_DE.UTF-8 uk_UA.UTF-8)
have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
absent=()
for l in "${locales[@]}"; do
  wanted=$(printf '%s' "$l" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  grep -qx "$wanted" <<<"$have" || absent+=("$l")
done
[ ${#absent[@]} -eq 0 ] && exit 0
if [ "${VESK_DEPS_DRY_RUN:-}" = 1 ]; then
  printf 'would make the locales: %s\n' "${absent[*]}"
  exit 0
fi
need_root
for l in "${absent[@]}"; do
  line="$l UTF-8"
  if grep -qE "^# *$line\$" /etc/locale.gen 2>/dev/null; then
    "${sudo_cmd[@]}" sed -i -E "s/^# *($line)\$/\1/" /etc/locale.gen
  elif ! grep -qx "$line" /etc/locale.gen 2>/dev/null; then
    echo "$line" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  fi
done
"${sudo_cmd[@]}" locale-gen
