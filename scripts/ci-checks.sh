#!/usr/bin/env bash
# The checks CI runs besides the tests (.ci/run): source layout, static analysis and a
# short fuzzing run of every parser of untrusted input. Installs clang and its tools with
# apt-get when missing. Expects scripts/test.sh to have built build/ (the compile database
# and the generated sources the analysis needs); configures it when it has not.
# FUZZ_SECONDS (default 30) is the run time of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh clang clang-tidy clang-format libclang-rt-14-dev

jobs=$(nproc)
own_dirs=(platform maker service common manager notifier cli)
source scripts/ci-steps.sh

format_check() {
  # The files of the `format` target in CMakeLists.txt.
  find "${own_dirs[@]}" tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run -Werror
}

tidy_check() {
  if [ ! -f build/compile_commands.json ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIVANO_WERROR=ON
  fi
  # Generated sources (the lunar table) must exist before they can be analysed.
  cmake --build build -j"$jobs"
  # The project's own sources, not the tests, benchmarks or generated code; headers under
  # the same folders are checked through them (HeaderFilterRegex in .clang-tidy).
  local root files
  root=$(pwd)
  mapfile -t files < <(python3 - "$root" "${own_dirs[@]}" <<'PY'
import json, os, sys
root, dirs = sys.argv[1], sys.argv[2:]
for entry in json.load(open(os.path.join(root, "build", "compile_commands.json"))):
    rel = os.path.relpath(entry["file"], root)
    if rel.split(os.sep)[0] in dirs:
        print(entry["file"])
PY
  )
  run-clang-tidy -p build -j"$jobs" -quiet "${files[@]}"
}

fuzz_build() {
  CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja
  cmake --build build-fuzz -j"$jobs"
}

fuzz_run() {
  local work
  work=$(mktemp -d)
  for corpus in fuzz/corpus/*/; do
    local target
    target=$(basename "$corpus")
    cp -r "$corpus" "$work/$target"
    echo "-- $target"
    "build-fuzz/$target" -max_total_time="${FUZZ_SECONDS:-30}" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/$target-" "$work/$target"
  done
  rm -rf "$work"
}

step "format check" format_check
# BRIVANO_CI_TIDY=0 leaves the analysis out (the longest check) when trying changes locally.
if [ "${BRIVANO_CI_TIDY:-1}" = "1" ]; then
  step "clang-tidy" tidy_check
fi
step "fuzz build" fuzz_build
step "fuzz run" fuzz_run
print_timings
