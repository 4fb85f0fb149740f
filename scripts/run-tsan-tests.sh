#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer (build-tsan/) and runs every test program whole, so
# that the tests that start threads (logger, safe saving, settings, text lookups, and the
# network layer's as it comes) are checked for data races. Arguments are passed to every
# program, e.g. --gtest_filter='*Concurrent*'. Not part of CI yet.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

tsan_dir="${CONSOLE_TSAN_BUILD_DIR:-build-tsan}"
CONSOLE_BUILD_DIR="$tsan_dir" CONSOLE_CMAKE_ARGS="-DCONSOLE_SANITIZERS=thread" bash scripts/build.sh

failed=0
while read -r program kind; do
  [ -z "$program" ] && continue
  echo "== $(basename "$program")"
  # Without address-space randomisation: the compiler's ThreadSanitizer may fail to map its
  # shadow memory on kernels that randomise more address bits.
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan-suppressions.txt" \
    xvfb-run -a -s "-screen 0 1600x1000x24" setarch "$(uname -m)" -R "$program" "$@" || failed=1
done < "$tsan_dir/test-programs.txt"
exit $failed
