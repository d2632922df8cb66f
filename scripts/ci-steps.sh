# Sourced by the CI scripts: `step <name> <command...>` runs a step and notes its wall
# time; `print_timings` lists them with the load average, since the same step can take
# twice as long on a machine that is busy with something else.
timings=()
step() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  timings+=("$name: $((SECONDS - start)) s")
}
print_timings() {
  printf '%s\n' "${timings[@]}"
  echo "load average (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
}
