#!/usr/bin/env bash
# tools/copyInstall.sh STAGE TARGET [--caches]
# Copies an installation that `cmake --install` staged (as the user who
# built it) from STAGE into TARGET, the prefix (below DESTDIR, if any), as
# whoever may write there, root mostly. It reads the user's stage and
# writes only into TARGET: never through a link, and nothing in the build
# folder. It adds what it put there to the prefix's list of Vesk's files
# (lib/vesk/install.list), from which tools/uninstall.sh removes them: the
# files, the folders it made, and the desktop's caches it made.
# --caches refreshes the desktop's caches of menu entries and icons there.
set -euo pipefail
stage=${1:?the staged tree}
target=${2:?the prefix}
caches=${3:-}
stage=$(cd "$stage" && pwd -P)

# The stage holds folders and regular files only: a link there would have
# root copy whatever it points to.
odd=$(find "$stage" ! -type f ! -type d -print -quit)
if [ -n "$odd" ]; then
  echo "$odd is neither a file nor a folder: nothing is installed." >&2
  exit 1
fi
menu=$(cd "$stage" && find . -type f -name vesk-menu -print -quit)
[ -n "$menu" ] || { echo "$stage holds no installation of Vesk." >&2; exit 1; }
listdir=$(dirname "${menu#./}")
list=$listdir/install.list

entries=()
[ -d "$target" ] || entries+=("dir .")
mkdir -p -- "$target"
cd -- "$target"
# The folders first, parents before children; only those it makes are its own.
while IFS= read -r -d '' dir; do
  dir=${dir#./}
  if [ ! -d "$dir" ]; then
    mkdir -m 755 -- "$dir"
    entries+=("dir $dir")
  fi
done < <(cd "$stage" && find . -mindepth 1 -type d -print0 | sort -z)
while IFS= read -r -d '' file; do
  file=${file#./}
  # A file there already is removed first, not written through: it may be a
  # link, and a running program keeps its old copy.
  cp -P --remove-destination -- "$stage/$file" "$file"
  if [ -L "$file" ] || [ ! -f "$file" ]; then
    rm -f -- "$file"
    echo "$stage/$file changed while it was copied: the installation stopped." >&2
    exit 1
  fi
  if [ -x "$stage/$file" ]; then chmod 755 -- "$file"; else chmod 644 -- "$file"; fi
  entries+=("file $file")
done < <(cd "$stage" && find . -type f -print0 | sort -z)

# A cache is refreshed where it was, and made where it was not; a cache it
# made goes with the last of its entries.
refresh() {
  local dir=$1 cache=$2
  shift 2
  [ -d "$dir" ] && command -v "$1" >/dev/null || return 0
  if [ ! -e "$dir/$cache" ]; then
    entries+=("made $dir/$cache")
  else
    entries+=("cache $dir/$cache")
  fi
  "$@" "$dir" || true
}
if [ "$caches" = --caches ]; then
  apps=$(cd "$stage" && find . -type f -path '*/applications/*.desktop' -print -quit)
  [ -z "$apps" ] || refresh "$(dirname "${apps#./}")" mimeinfo.cache update-desktop-database -q
  icon=$(cd "$stage" && find . -type f -path '*/icons/hicolor/*' -print -quit)
  if [ -n "$icon" ]; then
    icon=${icon#./}
    refresh "${icon%%/icons/hicolor/*}/icons/hicolor" icon-theme.cache gtk-update-icon-cache -f -q -t
  fi
fi

# The list keeps what every install put here: a folder an earlier install
# made is still its own, a cache an earlier install made is still one it made.
old=()
[ -f "$list" ] && mapfile -t old < <(grep -v '^#' "$list")
rm -f -- "$list.new"
{
  echo "# What Vesk's installs put into this prefix (tools/uninstall.sh removes it)."
  printf '%s\n' "${old[@]}" "${entries[@]}" | awk 'NF && !($0 in seen) { seen[$0] = 1; order[++n] = $0 }
    END {
      for (i = 1; i <= n; i++) {
        split(order[i], word, " ")
        path = substr(order[i], length(word[1]) + 2)
        if (word[1] == "cache" && (("made " path) in seen)) continue
        print order[i]
      }
    }'
} >"$list.new"
chmod 644 -- "$list.new"
mv -f -- "$list.new" "$list"
