#!/usr/bin/env bash
# Installs what is missing, builds vesk_pictures and writes the README's
# pictures into docs/ (or the folder given), headless. The sample records
# are dated from today, so the dates in the pictures move with the day.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/tools/deps.sh"
cmake -S "$here" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target vesk_pictures
QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE= "$build/vesk_pictures" "${1:-$here/docs}"
