#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
# SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer in build-san/,
# with clang: it builds the suites in about half GCC's time, and its checks add
# to those of the GCC build that ./test.sh makes.
# TOLVANE_WERROR=ON (as CI sets it) makes every compiler and linker warning an
# error.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/bootstrap.sh

if [ "${SANITIZE:-0}" = "1" ]; then
  build=${BUILD_DIR:-build-san}
  # Nothing runs the benchmarks there: they are left out.
  flags=(-DTOLVANE_SANITIZE=ON -DTOLVANE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
         -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
else
  build=${BUILD_DIR:-build}
  flags=()
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -G Ninja "${flags[@]}" -DTOLVANE_WERROR="${TOLVANE_WERROR:-OFF}" >/dev/null
cmake --build "$build" --parallel "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$((jobs * 2))" --timeout 120 "$@"
