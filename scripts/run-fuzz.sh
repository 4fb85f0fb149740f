#!/usr/bin/env bash
# Runs the fuzz targets (fuzz/, clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer), the named ones or all when none is named, each from its seed
# inputs in fuzz/corpus/<name>/ for a bounded time, several at once. The targets are linked in
# the sanitizer build (build-sanitize/, scripts/configure-sanitizer-build.sh) from the
# libraries the sanitized tests use: when that build is there only what is missing is built,
# else it is configured and the targets built. A crash, a sanitizer report, a leak or a
# time-out fails the run; the input that caused it is kept in build-fuzz/findings/<name>/ and
# named in the output.
#   usage: run-fuzz.sh [name...]
#   CONSOLE_FUZZ_SECONDS          seconds of fuzzing per target (default 20)
#   CONSOLE_JOBS                  targets run at once (default: all cores)
#   CONSOLE_SANITIZE_BUILD_DIR    the sanitizer build (default build-sanitize)
set -uo pipefail
cd "$(dirname "$0")/.."

build_dir="${CONSOLE_SANITIZE_BUILD_DIR:-build-sanitize}"
fuzz_dir="build-fuzz"
seconds="${CONSOLE_FUZZ_SECONDS:-20}"
jobs="${CONSOLE_JOBS:-$(nproc)}"

mkdir -p "$fuzz_dir"
bash scripts/configure-sanitizer-build.sh "$build_dir" > "$fuzz_dir/configure.log" 2>&1 \
  || { cat "$fuzz_dir/configure.log"; exit 1; }
# Quiet unless it fails: the targets' results are what the log is for.
cmake --build "$build_dir" --parallel "$jobs" --target console_fuzz_targets > "$fuzz_dir/build.log" 2>&1 \
  || { tail -n 80 "$fuzz_dir/build.log"; exit 1; }

declare -A programs=()
names=()
while read -r name program; do
  [ -z "$name" ] && continue
  programs[$name]=$program
  names+=("$name")
done < "$build_dir/fuzz-targets.txt"

if [ $# -gt 0 ]; then
  for name in "$@"; do
    [ -n "${programs[$name]:-}" ] || { echo "run-fuzz: no target named $name (targets: ${names[*]})"; exit 2; }
  done
  names=("$@")
fi

# The bound of the whole run: targets go in rounds of $jobs, each round at most its seconds
# plus the time to load the seeds and the leak check at exit.
rounds=$(( (${#names[@]} + jobs - 1) / jobs ))
echo "Fuzzing ${#names[@]} target(s), $seconds s each, $jobs at once: at most about $(( rounds * (seconds + 30) )) s"

run_dir="$fuzz_dir/runs"
rm -rf "$run_dir"
mkdir -p "$run_dir"

# One target: a scratch corpus (the seeds stay untouched), findings kept apart.
fuzz_one() {
  local name=$1 program=$2
  local work="$run_dir/$name"
  local findings="$fuzz_dir/findings/$name"
  mkdir -p "$work/corpus" "$findings"
  local seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  # The time-out per input and the memory bound turn a hang or an allocation sized by the
  # input into a failure; the hard limit ends a target that outlives its time by far.
  timeout --kill-after=10 $(( seconds + 120 )) \
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
      -artifact_prefix="$findings/" -print_final_stats=1 \
      "$work/corpus" "${seeds[@]}" > "$work/log" 2>&1
}

pids=()
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n
  done
  fuzz_one "$name" "${programs[$name]}" &
  pids+=("$!")
done

failed=0
for index in "${!names[@]}"; do
  name=${names[$index]}
  if wait "${pids[$index]}"; then
    runs=$(grep -m1 -oE 'stat::number_of_executed_units: *[0-9]+' "$run_dir/$name/log" | grep -oE '[0-9]+$')
    echo "  passed: $name (${runs:-?} inputs)"
  else
    echo "  FAILED: $name, its output (findings in $fuzz_dir/findings/$name/):"
    grep -vE '^#[0-9]+' "$run_dir/$name/log" | tail -n 60 | sed 's/^/    /'
    failed=1
  fi
done
exit $failed
