#!/usr/bin/env bash
# Builds the Debian package into <build>/package/brivano_<version>_<arch>.deb.
# With no argument it configures build-package (programs only, no tests); given the folder
# of an existing build (scripts/test.sh's `build`), it packages what that build made.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh dpkg-dev file
build=${1:-build-package}
if [ $# -eq 0 ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRIVANO_BUILD_TESTS=OFF -DBRIVANO_BUILD_BENCH=OFF
fi
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/package/brivano_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/package/brivano_*.deb
