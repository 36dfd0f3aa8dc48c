#!/usr/bin/env bash
# Installs what is missing, builds Vesk and starts it in the current folder
# (the program keeps its database and settings where it starts).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" --target vesk
exec "$here/build/vesk" "$@"
