#!/usr/bin/env bash
# Builds the package from an existing build folder (default `build`), checks it with
# lintian and the desktop validators, installs it with apt-get (which proves the declared
# dependencies), tries the installed notifier and the record file type under a temporary
# home, and removes the package again, which must leave that home's database.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash scripts/deps.sh lintian desktop-file-utils appstream xdotool
bash scripts/package.sh "$build"
deb=$(ls "$PWD/$build"/package/brivano_*.deb)

# initial-upload-closes-no-bugs asks for the bug that requests a new package in Debian's
# archive; this package is not uploaded there.
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb"
desktop-file-validate packaging/brivano-manager.desktop
appstreamcli validate --no-net "$build"/packaging/com.vekware.brivano.metainfo.xml

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
trap '$SUDO apt-get remove -y -qq brivano >/dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "$deb"

home=$(mktemp -d)
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
xvfb-run -a bash scripts/try-installed-notifier.sh

printf 'FILEVER(\xbd\xfb\xd6\xb9\xd0\xde\xb8\xc4\xb4\xcb\xd0\xd0!) =4\r\n' > "$home/records.ntd"
type=$(xdg-mime query filetype "$home/records.ntd")
app=$(xdg-mime query default application/x-brivano-ntd)
echo "records.ntd: $type, opened by $app"
[ "$type" = application/x-brivano-ntd ] && [ "$app" = brivano-manager.desktop ]

$SUDO apt-get remove -y -qq brivano
trap - EXIT
[ ! -e /usr/bin/BrivdeskP ]
test -s "$XDG_DATA_HOME/nvk2016/Brivnote.Dat"
echo "package check passed: installed, tried, removed; the user's database stays"
rm -rf "$home"
