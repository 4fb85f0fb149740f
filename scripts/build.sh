#!/usr/bin/env bash
# Configures and builds the console and its tests into build/ (Ninja, Debug).
# CONSOLE_BUILD_DIR names another build folder; CONSOLE_CMAKE_ARGS adds configure arguments
# when that folder is configured the first time.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${CONSOLE_BUILD_DIR:-build}"
jobs="${CONSOLE_JOBS:-$(nproc)}"

if [ ! -f "$build_dir/build.ninja" ]; then
  # shellcheck disable=SC2086 # the extra arguments are meant to split
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug ${CONSOLE_CMAKE_ARGS:-}
fi
cmake --build "$build_dir" --parallel "$jobs" "$@"
