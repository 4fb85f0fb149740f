#!/usr/bin/env bash
# Builds the benchmark program in Release (build-release/) and runs the named benchmarks, all
# of them when none is named. Each prints one line per figure: "<name> <figure> <value> <unit>".
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir="${CONSOLE_BENCH_BUILD_DIR:-build-release}"
jobs="${CONSOLE_JOBS:-$(nproc)}"

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCONSOLE_BUILD_TESTS=OFF
fi
cmake --build "$build_dir" --parallel "$jobs" --target console_bench

bench="$build_dir/bench/console_bench"
if [ -n "${DISPLAY:-}" ]; then
  exec "$bench" "$@"
else
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$bench" "$@"
fi
