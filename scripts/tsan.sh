#!/usr/bin/env bash
# Builds the net layer's test suites with ThreadSanitizer (clang) in build-tsan/
# and runs them through CTest; the first race a suite meets fails it.
# BUILD_DIR picks another build directory, JOBS the parallel build jobs,
# TOLVANE_WERROR=ON makes warnings errors (as in CI); the arguments go to
# ctest (e.g. -R ServerBase).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh

build=${BUILD_DIR:-build-tsan}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B "$build" -G Ninja -DTOLVANE_TSAN=ON -DTOLVANE_BUILD_BENCH=OFF \
  -DTOLVANE_WERROR="${TOLVANE_WERROR:-OFF}" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null

# One suite per area folder of tests/net.
targets=()
for dir in tests/net/*/; do
  targets+=("net_$(basename "$dir")_tests")
done
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --test-dir "$build" --output-on-failure --parallel "$((jobs * 2))" --timeout 300 -L '^net_' "$@"
