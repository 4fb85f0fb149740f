#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test twice: as built (build/),
# and built with AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/), where any
# report, leak or undefined behaviour ends the test. In both passes each test program also
# runs whole in shuffled order. The tests run under a virtual display, which the window tests
# need; the others do not use it.
#   CONSOLE_JOBS          parallel jobs (default: all cores)
#   CONSOLE_SHUFFLE_SEED  the seed of the shuffled runs (default: a fixed one, printed)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir="${CONSOLE_BUILD_DIR:-build}"
sanitize_dir="${CONSOLE_SANITIZE_BUILD_DIR:-build-sanitize}"
seed="${CONSOLE_SHUFFLE_SEED:-20261213}"
display=(xvfb-run -a -s "-screen 0 1600x1000x24")

echo "== Pass 1: as built"
bash scripts/build.sh
"${display[@]}" bash scripts/run-test-pass.sh "$build_dir" "$seed"

echo "== Pass 2: AddressSanitizer and UndefinedBehaviorSanitizer"
# One unity batch per folder here: a clash of two files' helpers shows whatever the batch
# size of the normal build.
CONSOLE_BUILD_DIR="$sanitize_dir" \
CONSOLE_CMAKE_ARGS="-DCONSOLE_SANITIZERS=address,undefined -DCONSOLE_UNITY_BATCH_FILES=0" \
  bash scripts/build.sh
ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  "${display[@]}" bash scripts/run-test-pass.sh "$sanitize_dir" "$seed"
