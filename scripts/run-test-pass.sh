#!/usr/bin/env bash
# One pass of the tests over a built folder: every test in a process of its own (CTest), then
# every test program whole in shuffled order with the given seed, so that a test that
# depends on another's leftovers fails. Runs everything, then fails when anything failed.
#   usage: run-test-pass.sh <build folder> <shuffle seed>
# Called by run-tests.sh under a virtual display.
set -uo pipefail

build_dir=$1
seed=$2
jobs="${CONSOLE_JOBS:-$(nproc)}"
failed=0

ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 600 || failed=1

echo "Each test program whole, shuffled with seed $seed (rerun one with --gtest_shuffle --gtest_random_seed=$seed)"
log_dir="$build_dir/Testing/shuffled"
mkdir -p "$log_dir"
while IFS= read -r program; do
  [ -z "$program" ] && continue
  log="$log_dir/$(basename "$program").log"
  if "$program" --gtest_shuffle --gtest_random_seed="$seed" > "$log" 2>&1; then
    echo "  passed: $(basename "$program") ($(grep -m1 -oE '[0-9]+ tests? from [0-9]+ test suites? ran' "$log"))"
  else
    echo "  FAILED: $(basename "$program"), its output:"
    sed 's/^/    /' "$log"
    failed=1
  fi
done < "$build_dir/test-programs.txt"

exit $failed
