#!/usr/bin/env bash
# Builds Tolvane and starts the client: ./run.sh [host[:port]] [options]
set -euo pipefail
cd "$(dirname "$0")"
./scripts/bootstrap.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
# Only the program and what it links: the tests and benchmarks are ./test.sh's.
cmake --build "$build" --parallel "$(nproc 2>/dev/null || echo 2)" --target Tolvane
if [ -x "$build/app/Tolvane" ]; then
  exec "$build/app/Tolvane" "$@"
fi
echo "run.sh: the client program was not built; see the build output above."
