#!/usr/bin/env bash
# Installs what is missing, builds the console and starts it (under a virtual display when
# there is no display). Arguments are passed to the console (an optional *.pjxml path).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh --target PembraConsole

console="${CONSOLE_BUILD_DIR:-build}/app/PembraConsole"
if [ -n "${DISPLAY:-}" ]; then
  exec "$console" "$@"
else
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$console" "$@"
fi
