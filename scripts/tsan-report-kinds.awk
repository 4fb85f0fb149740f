# Reads the logs of the ThreadSanitizer run (scripts/run-tsan-tests.sh) and prints one line per
# report, "<kind>: <frame> / <frame><TAB><program>": the kind of report and, of each stack that
# made it (the two accesses of a race, the acquisitions of a lock cycle), the first function of
# the console rather than of the framework, the library or the system; so that the reports of
# one fault read alike wherever they came. A death test's child's report counts too.
#   usage: awk -f tsan-report-kinds.awk <log>...

function isOwn(function_) {
  return function_ !~ /^((void|bool|int|unsigned|long) )?(juce::|std::|__|testing::|pthread_|operator|nanosleep|usleep|sleep|memcpy|memset|free|malloc|<null>)/
}

{ sub(/^\[  DEATH   \] /, "") }

/^WARNING: ThreadSanitizer: / {
  kind = $0
  sub(/^WARNING: ThreadSanitizer: /, "", kind)
  sub(/ \(pid=[0-9]+\)$/, "", kind)
  inReport = 1; frames = ""; wanted = 0; found = 0
  next
}

inReport && /^SUMMARY: ThreadSanitizer: / {
  program = FILENAME
  sub(/^.*\//, "", program)
  sub(/\.log$/, "", program)
  print kind ": " (frames == "" ? "(no function of the console)" : frames) "\t" program
  inReport = 0
  next
}

# A stack's heading: the accesses and the acquisitions are wanted, not where a thread was made.
inReport && /^  [A-Z]/ {
  wanted = $0 ~ /^  (Read|Write|Atomic|Previous (read|write|atomic))/ || $0 ~ /acquired here while holding/
  found = 0
  next
}

# "    #3 <function> <file:line or <null>> (<module>+0x...)"
inReport && wanted && !found && /^    #[0-9]+ / {
  function_ = $0
  sub(/^    #[0-9]+ /, "", function_)
  sub(/ \([^()]*\)$/, "", function_)
  sub(/ [^ ]+$/, "", function_)
  if (isOwn(function_)) {
    sub(/\(.*$/, "", function_)
    if (index(" / " frames " / ", " / " function_ " / ") == 0)
      frames = frames (frames == "" ? "" : " / ") function_
    found = 1
  }
}
