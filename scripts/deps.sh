#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need, when missing,
# and any further packages named as arguments.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  libsqlcipher-dev libsodium-dev qtkeychain-qt6-dev libsecret-1-0 libcurl4-openssl-dev libexpat1-dev
  libicu-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk xvfb xauth xdg-utils dbus gnome-keyring libsecret-tools shared-mime-info
  libfile-mimeinfo-perl librsvg2-bin python3-icalendar python3-vobject
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
