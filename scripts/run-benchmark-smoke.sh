#!/usr/bin/env bash
# The smoke run of the benchmarks (bench/, the console_bench program of a built folder): every
# benchmark, or the named ones, once at the small size of "--smoke", each in a process of its
# own with a virtual display of its own, several at once. It shows that each still runs and
# prints its figures; it times nothing (the figures of a Debug build under load mean nothing).
# A benchmark fails when it exits other than 0, outlives its time, or prints no
# "<name> <figure> <value> <unit>" line with a number for the value. Runs them all, then names
# each failed one with the end of its output and fails. Never run by CTest.
#   usage: run-benchmark-smoke.sh <build folder> [name...]
#   CONSOLE_JOBS                 benchmarks at once (default: all cores)
#   CONSOLE_BENCH_SMOKE_TIMEOUT  seconds one benchmark may take (default 300)
set -uo pipefail

build_dir=$1
shift
bench="$build_dir/bench/console_bench"
jobs="${CONSOLE_JOBS:-$(nproc)}"
bench_timeout="${CONSOLE_BENCH_SMOKE_TIMEOUT:-300}"
log_dir="$build_dir/bench-smoke"

[ -x "$bench" ] || { echo "run-benchmark-smoke: no benchmark program at $bench"; exit 1; }

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  while IFS=$'\t' read -r name _; do
    [ -n "$name" ] && names+=("$name")
  done < <("$bench" --list)
fi
[ ${#names[@]} -gt 0 ] || { echo "run-benchmark-smoke: the program lists no benchmark"; exit 1; }

rm -rf "$log_dir"
mkdir -p "$log_dir"
echo "Smoke run of ${#names[@]} benchmark(s), $jobs at once, at most $bench_timeout s each"

# One benchmark: its output in <name>.log, its status and wall time in <name>.status.
run_one() {
  local index=$1 name=$2 started status
  started=$(date +%s)
  timeout --kill-after=30 "$bench_timeout" \
    xvfb-run -a -n $((300 + index * 10)) -s "-screen 0 1600x1000x24" \
      "$bench" --smoke "$name" > "$log_dir/$name.log" 2>&1
  status=$?
  echo "$status $(( $(date +%s) - started ))" > "$log_dir/$name.status"
}

for index in "${!names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n
  done
  run_one "$index" "${names[$index]}" &
done
wait

failed=()
for name in "${names[@]}"; do
  status=1
  seconds=?
  [ -f "$log_dir/$name.status" ] && read -r status seconds < "$log_dir/$name.status"
  # A figure: the name, a figure, a number and a unit, alone on the line.
  figures=$(grep -cE "^$name [^ ]+ -?[0-9][0-9.e+-]* [^ ]+\$" "$log_dir/$name.log" 2> /dev/null)
  figures=${figures:-0}
  if [ "$status" -ne 0 ]; then
    why="exit status $status"
    [ "$status" -eq 124 ] && why="outlived its $bench_timeout s"
  elif [ "$figures" -eq 0 ]; then
    why="no \"$name <figure> <value> <unit>\" line"
  else
    echo "  ok      $name ($figures figures, $seconds s)"
    continue
  fi
  echo "  FAILED  $name: $why ($seconds s)"
  failed+=("$name")
done

for name in "${failed[@]}"; do
  echo
  echo "Benchmark $name failed, the end of its output ($log_dir/$name.log):"
  tail -n 30 "$log_dir/$name.log" | sed 's/^/  /'
done

echo
echo "Smoke run of ${#names[@]} benchmarks: ${#failed[@]} of them failed"
[ ${#failed[@]} -eq 0 ]
