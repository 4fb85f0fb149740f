#!/usr/bin/env bash
# Measures what CI costs on a small machine: clones the committed main branch afresh into a
# temporary folder and runs its .ci/run pinned to two cores (CPUs 0 and 1 unless
# CONSOLE_MEASURE_CPUS names others) with the compiler cache off, then prints the phases and
# the total wall time. The budget is 45 minutes. Not run by CI; needs the packages installed
# (scripts/install-deps.sh) and takes most of an hour.
#   usage: measure-ci.sh [branch or commit, default main]
set -euo pipefail
cd "$(dirname "$0")/.."

revision="${1:-main}"
cpus="${CONSOLE_MEASURE_CPUS:-0,1}"
work=$(mktemp -d "${TMPDIR:-/tmp}/measure-ci.XXXXXX")
trap 'rm -rf "$work"' EXIT

git clone -q --no-local . "$work/clone"
git -C "$work/clone" checkout -q "$revision"
echo "Measuring .ci/run of $(git -C "$work/clone" log -1 --format='%h %s' | cut -c1-80)"
echo "on CPUs $cpus, compiler cache off; the log is $work/ci.log while it runs"

started=$(date +%s)
status=0
CCACHE_DISABLE=1 CONSOLE_JOBS=2 taskset -c "$cpus" bash "$work/clone/.ci/run" > "$work/ci.log" 2>&1 || status=$?
seconds=$(( $(date +%s) - started ))

sed -n '/^Phases (wall time):/,$p' "$work/ci.log"
[ $status -eq 0 ] || { echo "CI failed (status $status); the end of its log:"; tail -n 60 "$work/ci.log"; }
printf 'measure-ci: %d min %02d s on 2 cores (budget 45 min)%s\n' $((seconds / 60)) $((seconds % 60)) \
  "$([ $status -eq 0 ] && echo '' || echo ', FAILED')"
exit $status
