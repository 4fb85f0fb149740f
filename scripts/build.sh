#!/usr/bin/env bash
# Configures and builds the console and its tests into build/ (Ninja, Debug).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${CONSOLE_BUILD_DIR:-build}"
jobs="${CONSOLE_JOBS:-$(nproc)}"

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug
fi
cmake --build "$build_dir" --parallel "$jobs" "$@"
