#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test.
# BRIVANO_SANITIZE=1 builds and runs the same tests under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=build
sanitize=OFF
if [ "${BRIVANO_SANITIZE:-0}" = "1" ]; then build=build-asan; sanitize=ON; fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIVANO_WERROR=ON -DBRIVANO_SANITIZE=$sanitize
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
