# Sourced by the test commands (run-tests.sh, run-tsan-tests.sh): they run in phases, each
# printing its wall time when it ends, and close with a table of them followed by the last
# lines of every failed phase, so that the end of a long log still says what failed.
#   phase <name> <command...>  runs the command as a phase; a failure is recorded without
#                              stopping, so that one failed phase still shows the others'
#                              results; returns the command's status
#   phases_report              prints the table and the failed phases' last lines; returns 1
#                              when a phase failed

phase_names=()
phase_seconds=()
phase_results=()
phases_failed=0
phases_started=$(date +%s)
phase_logs=$(mktemp -d)
trap 'rm -rf "$phase_logs"' EXIT

phase() {
  local name=$1 started status
  shift
  echo "== $name"
  started=$(date +%s)
  local log="$phase_logs/${#phase_names[@]}.log"
  "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  local seconds=$(( $(date +%s) - started ))
  local result=ok
  if [ $status -ne 0 ]; then
    result=FAILED
    phases_failed=1
  fi
  phase_names+=("$name")
  phase_seconds+=("$seconds")
  phase_results+=("$result")
  echo "== $name: $result in $seconds s"
  return $status
}

phases_report() {
  echo
  echo "Phases (wall time):"
  local index
  for index in "${!phase_names[@]}"; do
    printf '  %-58s %6s s  %s\n' "${phase_names[$index]}" "${phase_seconds[$index]}" "${phase_results[$index]}"
  done
  printf '  %-58s %6s s  %s\n' "total" "$(( $(date +%s) - phases_started ))" "$([ $phases_failed -eq 0 ] && echo ok || echo FAILED)"
  for index in "${!phase_names[@]}"; do
    [ "${phase_results[$index]}" = FAILED ] || continue
    echo
    echo "Failed: ${phase_names[$index]}, its last lines:"
    tail -n 60 "$phase_logs/$index.log" | sed 's/^/  /'
  done
  return $phases_failed
}
