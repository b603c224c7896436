#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each one: first once
# over every seed of fuzz/corpus/<target>/, then fuzzing for the given
# seconds from those seeds and from what earlier runs found.
#
#   scripts/fuzz.sh [seconds] [target...]     (default: 5 seconds, every target)
#
# CI runs it with 5 seconds in its sanitizer build (FUZZ_BUILD_DIR=build-san,
# configured with TOLVANE_FUZZ); a long run is scripts/fuzz.sh 600. Targets
# run FUZZ_JOBS at a time (default: one per core). FUZZ_BUILD=0 runs what is
# built without building, so that several runs can share one build. What a
# run finds grows build-fuzz/corpus/<target>/; an input that fails is kept as
# build-fuzz/artifacts/<target>/crash-* (or leak-*, timeout-*, oom-*) and
# its log as build-fuzz/logs/<target>.log. TOLVANE_WERROR=ON makes warnings
# errors in a build-fuzz/ it configures. Add a failing input, once
# minimised (<target> -minimize_crash=1 -runs=10000 <input>), to the target's
# seeds with a name that says what it holds.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-5}
shift || true
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

if [ "${FUZZ_BUILD:-1}" != "0" ]; then
  ./scripts/bootstrap.sh
  # Fuzzing wants optimised code with the sanitizers' checks and assertions
  # on.
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DTOLVANE_SANITIZE=ON -DTOLVANE_FUZZ=ON \
      -DTOLVANE_BUILD_TESTS=OFF -DTOLVANE_BUILD_BENCH=OFF -DTOLVANE_WERROR="${TOLVANE_WERROR:-OFF}" \
      -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-O1 -DCMAKE_CXX_FLAGS_DEBUG=-O1 \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  fi
  cmake --build "$build" --target tolvane_fuzz --parallel "$jobs"
fi

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for dir in fuzz/corpus/*/; do
    targets+=("$(basename "$dir")")
  done
fi

# The targets keep scratch files in TMPDIR; libFuzzer may end without running
# exit handlers, so this run gives them a folder of its own and removes it.
mkdir -p "$build"
scratch=$(mktemp -d "$(cd "$build" && pwd)/tmp.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/logs"

# One target: its seeds once each, then the fuzzing. Prints one line.
run_target() {
  local target=$1
  local exe="$build/fuzz/$target"
  local seeds="fuzz/corpus/$target"
  local log="$build/logs/$target.log"
  local found="$build/corpus/$target"
  local artifacts="$build/artifacts/$target/"
  mkdir -p "$found" "$artifacts"
  if ! "$exe" -timeout=20 "$seeds"/* >"$log" 2>&1; then
    echo "FAIL $target: a seed fails (log: $log)"
    tail -n 40 "$log"
    return 1
  fi
  if ! "$exe" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
      -artifact_prefix="$artifacts" "$found" "$seeds" >>"$log" 2>&1; then
    echo "FAIL $target: fuzzing found a fault (log: $log; input in $artifacts)"
    tail -n 60 "$log"
    return 1
  fi
  local runs cov
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
  echo "ok   $target: $runs runs, $cov"
}

failed=0
running=0
pids=()
for target in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/$target" ]; then
    echo "FAIL $target: no such fuzz target"
    failed=1
    continue
  fi
  run_target "$target" &
  pids+=($!)
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
