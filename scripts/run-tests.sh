#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. The tests run under one
# virtual display, which the window tests need; the others do not use it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh

build_dir="${CONSOLE_BUILD_DIR:-build}"
jobs="${CONSOLE_JOBS:-$(nproc)}"

xvfb-run -a -s "-screen 0 1600x1000x24" \
  ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 600
