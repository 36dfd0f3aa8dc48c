#!/usr/bin/env bash
# Removes Vesk from /usr/local (or PREFIX), as tools/install.sh put it
# there: every file its installs copied, each folder they made once it is
# empty (the prefix's own folders stay, and so does a folder that holds
# other programs' files), and the desktop's caches of menu entries and
# icons refreshed, or removed where an install made them and nothing else
# is left for them. Run it as yourself: it asks for sudo when it must.
# DESTDIR removes an installation staged below another folder.
set -euo pipefail
prefix=${PREFIX:-/usr/local}
target=$(realpath -m -- "${DESTDIR:-}$prefix")
list=
for candidate in "$target"/lib/vesk/install.list "$target"/lib*/vesk/install.list "$target"/lib/*/vesk/install.list; do
  if [ -f "$candidate" ]; then list=$candidate; break; fi
done
if [ -z "$list" ]; then
  echo "No list of Vesk's files in $target (lib/vesk/install.list): nothing is removed." >&2
  echo "An install from before the list was kept is listed by installing again (tools/install.sh), then removed." >&2
  exit 1
fi
if [ ! -w "$(dirname "$list")" ] && [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Removing Vesk from $prefix needs root: run this as root (su -)." >&2; exit 1; }
  exec sudo env PREFIX="$prefix" DESTDIR="${DESTDIR:-}" "$0" "$@"
fi
listed=$(realpath -- "$list")
cd -- "$target"
mapfile -t entries < <(grep -v '^#' "$list")
path_of() { printf '%s' "${1#* }"; }

removed=0
for entry in "${entries[@]}"; do
  case $entry in
    file\ *)
      file=$(path_of "$entry")
      if [ -f "$file" ] || [ -L "$file" ]; then rm -f -- "$file"; removed=$((removed + 1)); fi
      ;;
  esac
done

# Whether folder $1 holds a file other than its cache $2.
holds_more() {
  [ -n "$(find "$1" \( -type f -o -type l \) ! -path "$1/$2" -print -quit)" ]
}
# A cache an install made goes once nothing else is left for it.
refresh=()
for entry in "${entries[@]}"; do
  kind=${entry%% *}
  cache=$(path_of "$entry")
  dir=$(dirname "$cache")
  [ "$kind" = made ] || [ "$kind" = cache ] || continue
  [ -d "$dir" ] || continue
  if [ "$kind" = made ] && ! holds_more "$dir" "$(basename "$cache")"; then
    rm -f -- "$cache"
  else
    refresh+=("$cache")
  fi
done

rm -f -- "$listed"
# The deepest folders first; a folder that still holds something stays.
kept=()
while IFS= read -r dir; do
  [ -d "$dir" ] && [ ! -L "$dir" ] || continue
  if [ "$dir" = . ]; then
    (cd / && rmdir -- "$target") 2>/dev/null || kept+=("$target")
  else
    rmdir -- "$dir" 2>/dev/null || kept+=("$target/$dir")
  fi
done < <(for entry in "${entries[@]}"; do
  case $entry in dir\ *) path_of "$entry"; echo ;; esac
done | sort -r)

# The caches that stay are made again once the folders are gone (an icon
# cache names the folders it found), forced: the removal may fall in the
# second of the last update, which would make the cache look up to date.
for cache in "${refresh[@]}"; do
  dir=$(dirname "$cache")
  [ -d "$dir" ] || continue
  case $cache in
    */mimeinfo.cache) ! command -v update-desktop-database >/dev/null || update-desktop-database -q "$dir" || true ;;
    */icon-theme.cache) ! command -v gtk-update-icon-cache >/dev/null || gtk-update-icon-cache -f -q -t "$dir" || true ;;
  esac
done
echo "Vesk is removed from $target ($removed files)."
if [ ${#kept[@]} -gt 0 ]; then
  echo "Folders it had made that hold other files now, and stay: ${kept[*]}"
fi
