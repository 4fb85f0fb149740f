#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#  - pass 1, as built (build/): every test of the headless test programs in a process of its
#    own (CTest), then every test program whole in shuffled order, then every benchmark once at
#    a small size (scripts/run-benchmark-smoke.sh: it still runs and prints its figures);
#  - pass 2, with AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/, clang):
#    every test program whole, once, in shuffled order, where any report, leak or undefined
#    behaviour fails the program and names the test it ended inside;
#  - the fuzz targets, linked by pass 2's build from its libraries, each for a bounded time
#    (scripts/run-fuzz.sh).
# The window test programs run whole and shuffled in both passes, not also a process per test:
# their tests would take turns on one display, one process after another, while the headless
# ones share the cores.
# Everything runs, then the script fails when anything failed. Each phase prints its wall time
# when it ends, and a table of them closes the output, followed by the last lines of every
# failed phase, so that the end of a long log still says what failed.
#   CONSOLE_JOBS          parallel jobs (default: all cores)
#   CONSOLE_TEST_JOBS     tests and test programs run at once (default: twice CONSOLE_JOBS, as
#                         most tests spend most of their time waiting for a peer or a timer)
#   CONSOLE_SHUFFLE_SEED  the seed of the shuffled runs (default: a fixed one, printed)
#   CONSOLE_FUZZ_SECONDS  fuzzing time per target (default 20)
set -uo pipefail
cd "$(dirname "$0")/.."

build_dir="${CONSOLE_BUILD_DIR:-build}"
sanitize_dir="${CONSOLE_SANITIZE_BUILD_DIR:-build-sanitize}"
seed="${CONSOLE_SHUFFLE_SEED:-20261213}"
jobs="${CONSOLE_JOBS:-$(nproc)}"
export CONSOLE_JOBS="$jobs"
test_jobs="${CONSOLE_TEST_JOBS:-$(( jobs * 2 ))}"

source scripts/phases.sh

configure() {
  local dir=$1
  shift
  [ -f "$dir/build.ninja" ] && return 0
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "$@"
}

phase "dependencies" bash scripts/install-deps.sh || {
  echo "The packages could not be installed; nothing else can run."
  exit 1
}

# Both passes compile each folder's files, the test files' too, in one unity batch: the fewest
# compiles, and a clash of two files' helpers shows whatever the batch size of a developer's
# build.
if phase "pass 1 (as built): configure" configure "$build_dir" -DCONSOLE_UNITY_BATCH_FILES=0 \
   && phase "pass 1 (as built): build" cmake --build "$build_dir" --parallel "$jobs"; then
  phase "pass 1 (as built): headless tests, each in a process of its own" \
    env -u DISPLAY ctest --test-dir "$build_dir" --label-exclude gui --output-on-failure \
      --parallel "$test_jobs" --timeout 600
  CONSOLE_JOBS="$test_jobs" phase "pass 1 (as built): each program whole, shuffled" \
    bash scripts/run-test-programs.sh "$build_dir" "$seed" "$build_dir"
  phase "pass 1 (as built): each benchmark once, small (smoke run)" \
    bash scripts/run-benchmark-smoke.sh "$build_dir"
fi

# Only the test programs and the fuzz targets: pass 1 builds the console and the benchmarks.
# The programs that took longest in pass 1 start first.
if phase "pass 2 (sanitizers): configure" bash scripts/configure-sanitizer-build.sh "$sanitize_dir" \
   && phase "pass 2 (sanitizers): build, fuzz targets too" \
        cmake --build "$sanitize_dir" --parallel "$jobs" --target console_test_programs console_fuzz_targets; then
  ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" CONSOLE_JOBS="$test_jobs" \
    phase "pass 2 (sanitizers): each program whole, shuffled" \
      bash scripts/run-test-programs.sh "$sanitize_dir" "$seed" "$build_dir"
fi

# After pass 2, whose build linked the targets: the script builds only what that build left
# undone, so a test file that fails to compile does not stop the fuzzing.
CONSOLE_SANITIZE_BUILD_DIR="$sanitize_dir" phase "fuzz: run every target" bash scripts/run-fuzz.sh

phases_report
