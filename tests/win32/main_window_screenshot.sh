#!/usr/bin/env bash
# Shows the main window filled with rows in every presence (one test of the main-window
# program) and photographs the screen while it is up.
# usage: main_window_screenshot.sh <win32_main_window_tests.exe> <picture.png>
set -euo pipefail
exe=$1
out=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
signal=$(dirname "$out")/main_window_screenshot.signal
rm -f "$signal"
# The test creates the file once the window is drawn and waits until it is gone again.
TOVI_SCREENSHOT_SIGNAL="Z:${signal//\//\\}" "$root/scripts/wine-run" "$exe" \
  --gtest_filter=MainWindowTest.FilledListShowsEachPresencesPicture &
test_pid=$!
for _ in $(seq 600); do
  [ -f "$signal" ] && break
  kill -0 "$test_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -f "$signal" ]; then
  wait "$test_pid" || true
  echo "the window never came up" >&2
  exit 1
fi
import -window root "$out"
rm -f "$signal"
wait "$test_pid"
echo "screenshot: $out"
