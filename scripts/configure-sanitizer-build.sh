#!/usr/bin/env bash
# Configures the sanitizer build (build-sanitize/ unless named): clang, Debug, AddressSanitizer
# and UndefinedBehaviorSanitizer, each folder one unity batch, and the fuzz targets linked
# from the same libraries. The second test pass of scripts/run-tests.sh and scripts/run-fuzz.sh
# both use it, so that one compilation serves the sanitized tests and the fuzzing. A folder
# configured otherwise before (another compiler, no fuzz targets) is configured anew.
#   usage: configure-sanitizer-build.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build-sanitize}"

if [ -f "$build_dir/build.ninja" ]; then
  if grep -q '^CONSOLE_FUZZ_TARGETS:BOOL=ON$' "$build_dir/CMakeCache.txt" 2>/dev/null; then
    exit 0
  fi
  echo "configure-sanitizer-build: $build_dir was configured without the fuzz targets; configuring it anew"
  rm -rf "$build_dir"
fi

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCONSOLE_SANITIZERS=address,undefined -DCONSOLE_UNITY_BATCH_FILES=0 -DCONSOLE_FUZZ_TARGETS=ON
