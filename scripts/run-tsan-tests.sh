#!/usr/bin/env bash
# Builds the test programs with ThreadSanitizer (build-tsan/) and runs every one whole, in
# shuffled order, several at once, as the test command's passes do (scripts/run-test-programs.sh):
# the headless programs without a display, each window program under a virtual display of its
# own, where the window tests that need a window manager start one as they do there.
# A report does not stop the program: it fails the test it came in (through the test programs'
# own check), and a report inside a child process that a test started (a death test's, a forked
# one, a run of its own tests under a window manager) fails that test through the child's exit
# status; so one race does not hide the next, and each program ends with the sanitizer's status.
# First a probe whose tests race on purpose (tests/support/SanitizerProbeTest.cpp) must fail
# through the sanitizer's reports: without that, a green run proves nothing, and the script
# stops there. The end names the failed programs and tests, the reports by kind, and a table of
# the phases with their wall time.
# Arguments are passed to every program, e.g. --gtest_filter='*Concurrent*'.
#   CONSOLE_JOBS          parallel build jobs (default: all cores)
#   CONSOLE_TEST_JOBS     test programs run at once (default: CONSOLE_JOBS; a program under the
#                         sanitizer takes several times its memory and time)
#   CONSOLE_SHUFFLE_SEED  the seed of the shuffled runs (default: a fixed one, printed)
#   CONSOLE_TEST_PROGRAM_TIMEOUT  seconds one program may take (default 3600)
#   CONSOLE_TSAN_BUILD_DIR  the build folder (default build-tsan)
set -uo pipefail
cd "$(dirname "$0")/.."

tsan_dir="${CONSOLE_TSAN_BUILD_DIR:-build-tsan}"
seed="${CONSOLE_SHUFFLE_SEED:-20261213}"
jobs="${CONSOLE_JOBS:-$(nproc)}"
export CONSOLE_JOBS="$jobs"
test_jobs="${CONSOLE_TEST_JOBS:-$jobs}"

source scripts/phases.sh

# Without address-space randomisation, which child processes keep: the compiler's
# ThreadSanitizer may fail to map its shadow memory on kernels that randomise more address bits.
no_randomisation="setarch $(uname -m) -R"
# Every report is printed and the program goes on; the suppressions are what is no race of the
# console (each with its reason in the file).
export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan-suppressions.txt${TSAN_OPTIONS:+:$TSAN_OPTIONS}"

# A folder configured without the sanitizer (or for another) is configured anew.
build() {
  if [ -f "$tsan_dir/CMakeCache.txt" ] && ! grep -q '^CONSOLE_SANITIZERS:STRING=thread$' "$tsan_dir/CMakeCache.txt"; then
    echo "$tsan_dir was configured without ThreadSanitizer; configuring it anew"
    rm -rf "$tsan_dir"
  fi
  CONSOLE_BUILD_DIR="$tsan_dir" CONSOLE_CMAKE_ARGS="${CONSOLE_CMAKE_ARGS:-} -DCONSOLE_SANITIZERS=thread" \
    bash scripts/build.sh --target console_test_programs console_sanitizer_probe
}

# The probe's tests race on purpose: each must fail, the race reported, the report failing the
# test it came in, and a child's report its parent's test.
race_probe() {
  local log="$tsan_dir/Testing/race-probe.log" problems=()
  mkdir -p "$tsan_dir/Testing"
  # shellcheck disable=SC2086 # the command line is meant to split
  env -u DISPLAY $no_randomisation "$tsan_dir/tests/support/console_sanitizer_probe" > "$log" 2>&1
  local status=$?
  [ $status -ne 0 ] || problems+=("the probe's program passed")
  grep -q '^WARNING: ThreadSanitizer: data race' "$log" || problems+=("no data race was reported")
  for test in ARaceInTheTestFailsTheTest ARaceInADeathTestsChildFailsTheTest ARaceInAForkedChildFailsTheTest; do
    grep -q "^\[  FAILED  \] SanitizerProbe\.$test" "$log" || problems+=("SanitizerProbe.$test did not fail")
  done
  grep -q 'ThreadSanitizer reported 1 warning while this test ran' "$log" \
    || problems+=("a report did not fail the test it came in")
  [ "$(grep -c 'exit status 66' "$log")" -ge 2 ] || problems+=("a report in a child process did not fail the child")
  ! grep -q 'starting new threads after multi-threaded fork' "$log" \
    || problems+=("the forked child could not race: its parent had threads at the fork")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ThreadSanitizer is active: the probe's races were reported and failed their tests ($log)"
    return 0
  fi
  echo "ThreadSanitizer is NOT proven active, a run would prove nothing:"
  printf '  %s\n' "${problems[@]}"
  echo "The probe's output ($log):"
  sed 's/^/  /' "$log"
  return 1
}

# Every program, then the reports of all of them by kind, most frequent first, with the
# programs they came in.
test_programs() {
  CONSOLE_JOBS="$test_jobs" CONSOLE_TEST_PROGRAM_WRAPPER="$no_randomisation" \
  CONSOLE_TEST_PROGRAM_TIMEOUT="${CONSOLE_TEST_PROGRAM_TIMEOUT:-3600}" \
    bash scripts/run-test-programs.sh "$tsan_dir" "$seed" "$tsan_dir" -- "$@"
  local status=$?
  local reports
  reports=$(awk -f scripts/tsan-report-kinds.awk "$tsan_dir"/Testing/whole/*.log)
  if [ -n "$reports" ]; then
    echo
    echo "ThreadSanitizer's reports by kind (count, kind: the console's functions in its stacks, programs):"
    echo "$reports" | awk -F'\t' '{ count[$1]++; if (index(" " programs[$1] " ", " " $2 " ") == 0) programs[$1] = programs[$1] " " $2 }
                                  END { for (kind in count) printf "%6d  %s  (in%s)\n", count[kind], kind, programs[kind] }' | sort -rn
  fi
  return $status
}

phase "dependencies" bash scripts/install-deps.sh || {
  echo "The packages could not be installed; nothing else can run."
  exit 1
}
if phase "build (ThreadSanitizer)" build && phase "race probe" race_probe; then
  phase "each program whole, shuffled" test_programs "$@"
fi
phases_report
