#!/usr/bin/env bash
# Installs the Debian 12 packages Vesk needs to build, run and test.
# Checks each package first, so a second run costs nothing.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-5compat-dev libqt6sql6-sqlite
  libsqlite3-dev sqlite3 libicu-dev
  fonts-dejavu-core xvfb xauth imagemagick librsvg2-bin zint
  libquazip1-qt6-dev libpugixml-dev qt6-translations-l10n
  libreoffice-writer-nogui libreoffice-calc-nogui xdg-utils
  python3-docx python3-docxtpl python3-openpyxl python3-pil poppler-utils zxing-cpp-tools
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
