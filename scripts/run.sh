#!/usr/bin/env bash
# Installs what is missing, builds, and starts the manager on its default database
# (created from the built-in template on first start). `scripts/run.sh msg` shows the
# notifier's reminder for the same database instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
program=build/bin/BrivdeskP
args=()
if [ "${1:-}" = "msg" ]; then program=build/bin/BrivalertP; args=(msg); fi
if [ ! -x "$program" ]; then
  echo "$(basename "$program") is not built yet: nothing to start." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under xvfb-run (a virtual screen nobody sees)." >&2
  echo "On a desktop session, run $program directly." >&2
  exec xvfb-run -a "$program" "${args[@]}"
fi
exec "$program" "${args[@]}"
