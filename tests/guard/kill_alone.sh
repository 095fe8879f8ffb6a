#!/usr/bin/env bash
# Runs killed_mid_run.sh under test_guard and, once it is under way, kills the guard's
# own process alone with SIGKILL, as a test runner does that kills only the process
# it started. Passes when that process was killed so.
#   kill_alone.sh TEST_GUARD STATE_DIR BIN_DIR TAG
set -eu
guard="$1" state="$2" bin="$3" tag="$4"
KESTREL_GUARD_TAG="$tag" "$guard" bash "$(dirname "$0")/killed_mid_run.sh" "$state" "$bin" &
top=$!
for i in $(seq 1 900); do
  [ -s "$state/ready" ] && break
  kill -0 "$top" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$state/ready" ]; then
  status=0
  wait "$top" || status=$?
  [ "$status" -eq 77 ] && exit 77
  echo "FAIL: the test under the guard never got under way (status $status)" >&2
  exit 1
fi
kill -KILL "$top"
status=0
wait "$top" || status=$?
[ "$status" -eq $((128 + 9)) ] || { echo "FAIL: the guard's process ended with $status, not by SIGKILL" >&2; exit 1; }
echo "test_guard's own process (pid $top) killed with SIGKILL"
