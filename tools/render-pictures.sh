#!/usr/bin/env bash
# Renders the program's pictures from their SVG sources in resources/img-src/
# into resources/img/ (and img/field/), the files the resources compile in.
# Run it after changing a source and commit both. Needs rsvg-convert and
# ImageMagick's convert (tools/deps.sh installs them).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
src=$here/resources/img-src
out=$here/resources/img
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out/field"

# png NAME WIDTH HEIGHT [TARGET]: one picture of one size.
png() {
  rsvg-convert -w "$2" -h "$3" -o "${4:-$out/$1.png}" "$src/$1.svg"
}

# ico NAME SIZE...: one icon file holding every size; the first size is the
# one a plain picture load takes.
ico() {
  local name=$1 target=$out/$1.ico files=()
  shift
  for size in "$@"; do
    png "$name" "$size" "$size" "$tmp/$(basename "$name")-$size.png"
    files+=("$tmp/$(basename "$name")-$size.png")
  done
  convert "${files[@]}" "$target"
}

# Buttons with a picture above their text: drawn at the largest icon size
# the settings allow, the toolkit scales them down.
for name in obj html word word2 excel excel2; do png "$name" 48 48; done
png folder 32 32
for name in gb ru ua; do png "$name" 48 32; done

ico pen 96 64 48 32 16
for name in string number date radio object label; do ico "field/$name" 16 24 32 48; done
for name in btn_down btn_right; do
  ico "$name" 16 24
  ico "${name}_dis" 16 24
done
for name in btn_sup btn_sdown; do
  ico "$name" 12 8 16
  ico "${name}_dis" 12 8 16
done
for name in c_close c_edit c_save; do
  ico "$name" 16 24 32
  ico "${name}_light" 16 24 32
done

# The busy indicator: eight frames, each turned one eighth further. GIF has
# no partial transparency, so the frames are laid on the dialogs' grey and
# only that grey is made transparent: the edges stay smooth on it.
frames=()
for i in 0 1 2 3 4 5 6 7; do
  sed "s/FRAME_ANGLE/$((i * 45))/" "$src/progress.svg" >"$tmp/progress-$i.svg"
  rsvg-convert -w 32 -h 32 -b '#ebebeb' -o "$tmp/progress-$i.png" "$tmp/progress-$i.svg"
  frames+=("$tmp/progress-$i.png")
done
convert -delay 10 -loop 0 -dispose background "${frames[@]}" -transparent '#ebebeb' "$out/progress.gif"

echo "rendered into $out"
