#!/usr/bin/env bash
# Installs what is missing, builds Vesk and starts it in its data folder:
#   tools/run.sh [FOLDER] [the program's options]
# The program keeps its database, settings and templates in the folder it
# starts in. That is ~/Vesk, as from the menu, or FOLDER (or VESK_DATA_DIR),
# made when missing; never the source tree, which would then hold the
# user's files beside its own. A database left in the source tree by an
# earlier version of this command is moved into the data folder when that
# holds none.
# Run it as yourself: it asks for sudo only to install packages. Started
# through sudo all the same, it installs as root, then builds and starts
# Vesk as the user who called sudo, with that user's environment.
# VESK_SKIP_PACKAGES=1 leaves the packages alone; BUILD_DIR is the build
# folder (build/, which tools/test.sh shares).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m -- "${BUILD_DIR:-$here/build}")
# shellcheck source=SCRIPTDIR/asUser.sh
. "$here/tools/asUser.sh"

data=${VESK_DATA_DIR:-}
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  data=$1
  shift
fi
if [ -z "$data" ]; then
  home=$HOME
  if vesk_under_sudo; then vesk_user_account; home=$vesk_home; fi
  data=$home/Vesk
fi
data=$(realpath -m -- "$data")
case $data/ in
  "$(realpath -- "$here")"/*)
    echo "$data is in Vesk's source tree: give a data folder outside $here." >&2
    exit 1
    ;;
esac

if vesk_under_sudo; then
  [ "${VESK_SKIP_PACKAGES:-}" = 1 ] || "$here/tools/deps.sh" run
  vesk_take_back "$build"
  vesk_take_back_data "$data"
  vesk_take_back_data "$here"
  # The program then runs in this very process, as the user.
  vesk_user_command
  exec "${vesk_cmd[@]}" VESK_SKIP_PACKAGES=1 BUILD_DIR="$build" VESK_DATA_DIR="$data" "$here/tools/run.sh" "$@"
fi
[ "${VESK_SKIP_PACKAGES:-}" = 1 ] || "$here/tools/deps.sh" run
vesk_check_build_owner "$build"
vesk_check_data_owner "$data"
vesk_check_data_owner "$here"
mkdir -p -- "$data"

# The names of the objects in database $1, one a line: their template
# folders carry them. Nothing when sqlite3 is missing.
object_names() {
  command -v sqlite3 >/dev/null || return 0
  # The structure is XML whose objects are <O id=".." n="name" ...>.
  sqlite3 -readonly "$1" "SELECT xml FROM struct" 2>/dev/null | grep -o '<O [^>]*>' |
    sed -n 's/.* n="\([^"]*\)".*/\1/p' |
    sed "s/&lt;/</g; s/&gt;/>/g; s/&quot;/\"/g; s/&apos;/'/g; s/&amp;/\\&/g" || true
}

# Whether the source tree's git knows path $1 (tracked, or ignored as the
# build folders are): such a folder is the tree's own, not the user's.
git_owns() {
  [ -n "$(git -C "$here" ls-files -- "$1" 2>/dev/null | head -n 1)" ] || git -C "$here" check-ignore -q -- "$1"
}

# An earlier version of this command started Vesk in the source tree. The
# data it made there moves into the data folder (when that has no database
# of its own), so that the user finds it again and the tree is the
# source's alone: the database with its journals, the settings, the
# documents' folders, and the template folders of the database's objects.
move_data_out_of_tree() {
  local from=$here name pid host left=() moved=()
  [ -f "$from/Vesk.dat" ] || return 0
  # Still tracked: a checkout from before the repository let it go.
  if [ -n "$(git -C "$from" ls-files -- Vesk.dat 2>/dev/null)" ]; then
    return 0
  fi
  if [ -e "$data/Vesk.dat" ]; then
    echo "The source tree holds a database too ($from/Vesk.dat): it is left there; Vesk opens $data/Vesk.dat."
    return 0
  fi
  # Not while a copy of the program has it open: each copy's lock (a file
  # .Vesk.lock..., or one in the folder .Vesk.lock) names its process and
  # computer, in its first and third lines.
  for name in "$from"/.Vesk.lock* "$from"/.Vesk.lock/*; do
    [ -f "$name" ] || continue
    pid='' host=''
    { read -r pid; read -r _; read -r host; } <"$name" || true
    if [ "${host:-}" = "$(uname -n)" ] && [ -n "${pid:-}" ] && [ -d "/proc/$pid" ]; then
      echo "A copy of Vesk (process $pid) has $from/Vesk.dat open: close it, then start again." >&2
      exit 1
    fi
  done
  local names=()
  mapfile -t names < <(vesk_data_files "$from" | grep -v '^\.Vesk\.lock')
  # Without a working git (an unpacked archive, another user's clone) the
  # tree's own folders cannot be told from the user's: those stay.
  local git_works=
  git -C "$from" rev-parse --git-dir >/dev/null 2>&1 && git_works=1
  local objects=()
  mapfile -t objects < <(object_names "$from/Vesk.dat")
  for name in "${objects[@]}"; do
    case $name in */* | . | .. | "") continue ;; esac
    [ -d "$from/$name" ] && [ ! -L "$from/$name" ] || continue
    if [ -z "$git_works" ]; then
      left+=("$name/")
    elif git_owns "$name"; then
      left+=("$name/")
    else
      names+=("$name")
    fi
  done
  for name in "${names[@]}"; do
    if [ -e "$data/$name" ] || [ -L "$data/$name" ]; then
      left+=("$name")
    else
      mv -- "$from/$name" "$data/$name"
      moved+=("$name")
    fi
  done
  echo "Vesk's data was in the source tree $from; moved into $data: ${moved[*]}"
  if [ ${#left[@]} -gt 0 ]; then
    echo "Left in $from (the data folder has its own, or it may be the source tree's): ${left[*]}"
  fi
  if [ -s "$data/Vesk.dat" ] && ! command -v sqlite3 >/dev/null; then
    echo "(sqlite3 is not installed, so the template folders of your objects, named like them, stayed in $from: move them into $data yourself.)"
  fi
}
move_data_out_of_tree

if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" >/dev/null
else
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target vesk
echo "Vesk keeps its data in $data (tools/run.sh FOLDER starts it in another)."
cd -- "$data"
exec "$build/vesk" "$@"
