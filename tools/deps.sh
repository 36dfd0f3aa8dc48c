#!/usr/bin/env bash
# Installs the Debian 12 packages Vesk needs to build, run and test.
# Checks each package first, so a second run costs nothing.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-5compat-dev libqt6sql6-sqlite
  libsqlite3-dev sqlite3 libicu-dev
  fonts-dejavu-core xvfb xauth imagemagick librsvg2-bin zint
  libquazip1-qt6-dev libpugixml-dev qt6-translations-l10n
  libreoffice-writer-nogui libreoffice-calc-nogui xdg-utils
  python3-docx python3-docxtpl python3-openpyxl python3-pil poppler-utils zxing-cpp-tools locales
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

# The users' own locales, which the locale-labelled test runs need.
locales=(ru_RU.UTF-8 de_DE.UTF-8 uk_UA.UTF-8)
have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
absent=()
for l in "${locales[@]}"; do
  wanted=$(printf '%s' "$l" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  grep -qx "$wanted" <<<"$have" || absent+=("$l")
done

[ ${#missing[@]} -eq 0 ] && [ ${#absent[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ${#absent[@]} -gt 0 ]; then
  for l in "${absent[@]}"; do
    line="$l UTF-8"
    if grep -qE "^# *$line\$" /etc/locale.gen 2>/dev/null; then
      "${sudo_cmd[@]}" sed -i -E "s/^# *($line)\$/\1/" /etc/locale.gen
    elif ! grep -qx "$line" /etc/locale.gen 2>/dev/null; then
      echo "$line" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    fi
  done
  "${sudo_cmd[@]}" locale-gen
fi
