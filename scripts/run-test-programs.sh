#!/usr/bin/env bash
# Runs every test program of a built folder whole, once, in shuffled order with the given
# seed, several programs at once: a test that depends on another's leftovers fails, and a
# sanitizer report, a leak at exit or a crash fails the program. A program that opens windows
# gets a virtual display of its own; the others run with none. Runs everything, then names
# each failed test (or the test a program ended inside) and fails.
# With the build folder of an earlier run, the programs that took longest there start first, so
# that no long program starts last and runs alone at the end. Arguments after "--" go to every
# program.
#   usage: run-test-programs.sh <build folder> <shuffle seed> [build folder of an earlier run] [-- arguments]
#   CONSOLE_JOBS                  programs at once (default: all cores)
#   CONSOLE_TEST_PROGRAM_TIMEOUT  seconds one program may take (default 1800)
#   CONSOLE_TEST_PROGRAM_WRAPPER  a command that starts each program (e.g. "setarch x86_64 -R")
set -uo pipefail

build_dir=$1
seed=$2
shift 2
earlier_dir=
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  earlier_dir=$1
  shift
fi
[ "${1:-}" = "--" ] && shift
program_arguments=("$@")
# shellcheck disable=SC2206 # the wrapper is a command line, meant to split
wrapper=(${CONSOLE_TEST_PROGRAM_WRAPPER:-})
jobs="${CONSOLE_JOBS:-$(nproc)}"
program_timeout="${CONSOLE_TEST_PROGRAM_TIMEOUT:-1800}"
log_dir="$build_dir/Testing/whole"

# "<seconds> <program> <kind>" a line: the earlier run's time of each program (0 when it has
# none), sorted longest first; the sort keeps the listed order among equal times.
earlier_seconds() {
  local status="$earlier_dir/Testing/whole/$(basename "$1").status" seconds=0
  [ -n "$earlier_dir" ] && [ -f "$status" ] && read -r _ seconds < "$status"
  echo "${seconds:-0}"
}
programs=()
kinds=()
while read -r _ program kind; do
  programs+=("$program")
  kinds+=("$kind")
done < <(while read -r program kind; do
           [ -z "$program" ] && continue
           echo "$(earlier_seconds "$program") $program ${kind:-headless}"
         done < "$build_dir/test-programs.txt" | sort -s -k1,1nr)
rm -rf "$log_dir"
mkdir -p "$log_dir"

echo "Each test program whole, shuffled with seed $seed, $jobs at once" \
     "(rerun one with --gtest_shuffle --gtest_random_seed=$seed)"

# One program: its output in <name>.log, its status and wall time in <name>.status.
run_one() {
  local index=$1 program=$2 kind=$3
  local name log started status
  name=$(basename "$program")
  log="$log_dir/$name.log"
  started=$(date +%s)
  if [ "$kind" = gui ]; then
    # Each program its own display; the numbers are spread so that programs started together
    # never race for one.
    timeout --kill-after=30 "$program_timeout" \
      xvfb-run -a -n $((100 + index * 10)) -s "-screen 0 1600x1000x24" \
        "${wrapper[@]}" "$program" --gtest_shuffle --gtest_random_seed="$seed" "${program_arguments[@]}" > "$log" 2>&1
  else
    timeout --kill-after=30 "$program_timeout" env -u DISPLAY \
      "${wrapper[@]}" "$program" --gtest_shuffle --gtest_random_seed="$seed" "${program_arguments[@]}" > "$log" 2>&1
  fi
  status=$?
  echo "$status $(( $(date +%s) - started ))" > "$log_dir/$name.status"
}

for index in "${!programs[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n
  done
  run_one "$index" "${programs[$index]}" "${kinds[$index]}" &
done
wait

# The tests of a log that failed, one a line.
failed_tests() {
  grep -E '^\[  FAILED  \] [^ ]+\.[^ ]+' "$1" | awk '{ sub(/,$/, "", $4); print $4 }' | sort -u
}

# The test a log ended inside (a sanitizer report that halts, a crash or a time-out stops the
# program), or nothing.
ended_inside() {
  awk '/^\[ RUN      \]/ { test = $4 }
       /^\[       OK \]|^\[  FAILED  \]|^\[  SKIPPED \]/ { done = $4; sub(/,$/, "", done); if (done == test) test = "" }
       END { print test }' "$1"
}

# The sanitizers' summary lines of a log, a death test's child's too, without the program's
# offsets (where a build has no line information they differ where the code is the same).
sanitizer_summaries() {
  grep -E '^(\[  DEATH   \] )?SUMMARY: [A-Za-z]+Sanitizer: ' "$1" \
    | sed -E 's/^(\[  DEATH   \] )?SUMMARY: //; s/ \([^ ()]*\+0x[0-9a-f]+\)//'
}

# The sanitizers' reports of a log by kind: the count and the report's summary line.
sanitizer_reports() {
  sanitizer_summaries "$1" | sort | uniq -c | sort -rn
}

# What a failed program's log says: the tests that failed, else the test it ended inside, else
# that it failed after its tests (a leak at exit, a report outside every test, or process-wide
# state left changed); the sanitizers' reports by kind; its output.
describe_failure() {
  local log=$1 status=$2
  local failed running reports
  failed=$(failed_tests "$log")
  if [ -n "$failed" ]; then
    echo "$failed" | sed 's/^/    failed test: /'
  fi
  running=$(ended_inside "$log")
  if [ -n "$running" ]; then
    echo "    ended inside: $running"
  elif [ -z "$failed" ]; then
    echo "    every test passed, then the program failed (exit status $status: a leak report at exit, a sanitizer's report between tests, or an exit check)"
  fi
  [ "$status" -ge 124 ] && [ "$status" -le 137 ] && echo "    (exit status $status: killed or timed out after ${program_timeout} s)"
  reports=$(sanitizer_reports "$log")
  if [ -n "$reports" ]; then
    echo "    sanitizer reports by kind (count, summary):"
    echo "$reports" | sed 's/^/      /'
  fi
  echo "    its output, without the lines of passing tests and suites:"
  grep -vE '^\[ RUN      \]|^\[       OK \]|^\[----------\] [0-9]+ tests? from|^$' "$log" | tail -n 400 | sed 's/^/      /'
}

failed=0
recap=()
for program in "${programs[@]}"; do
  name=$(basename "$program")
  read -r status seconds < "$log_dir/$name.status"
  log="$log_dir/$name.log"
  if [ "$status" -eq 0 ]; then
    echo "  passed: $name ($(grep -m1 -oE '[0-9]+ tests? from [0-9]+ test suites? ran' "$log"), ${seconds} s)"
  else
    echo "  FAILED: $name (${seconds} s)"
    describe_failure "$log" "$status"
    failed=1
    what=$(failed_tests "$log" | paste -sd',' | sed 's/,/, /g')
    running=$(ended_inside "$log")
    [ -n "$running" ] && what="$what${what:+; }ended inside $running"
    reports=$(sanitizer_summaries "$log" | wc -l)
    [ "$reports" -gt 0 ] && what="$what${what:+; }$reports sanitizer reports"
    recap+=("$name (exit status $status): ${what:-every test passed}")
  fi
done

# Last, so that the end of a long log names what failed.
if [ $failed -ne 0 ]; then
  echo
  echo "Failed programs, their failed tests (seed $seed; log of each in $log_dir):"
  printf '  %s\n' "${recap[@]}"
fi
exit $failed
