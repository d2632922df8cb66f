#!/usr/bin/env bash
# Runs inside xvfb-run: starts the installed notifier as the service would with `msg`,
# waits for its box (a fresh home has nobody due), then ends it with SIGTERM.
set -euo pipefail
BrivalertP msg &
pid=$!
window=""
for _ in $(seq 1 60); do
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "BrivalertP ended before showing its box"; exit 1; }
  sleep 0.5
done
[ -n "$window" ] || { echo "BrivalertP showed no window"; kill -KILL "$pid"; exit 1; }
echo "BrivalertP shows \"$(xdotool getwindowname "$window")\""
kill -TERM "$pid"
for _ in $(seq 1 20); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
if kill -0 "$pid" 2>/dev/null; then
  echo "BrivalertP did not end on SIGTERM"
  kill -KILL "$pid"
  exit 1
fi
wait "$pid" || true
