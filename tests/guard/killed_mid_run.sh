#!/usr/bin/env bash
# A test that never ends by itself, started by killed_tests.sh to be killed. It starts
# what the end-to-end tests start (Xvfb, kestrel-sim, Kestrel), a second Kestrel that
# starts its own kestrel-sim (--simulate: a grandchild of the test), and a session bus
# daemon that forks away from the test's process tree and session, as daemons do. It
# writes down what it started and waits to be killed; nothing_left.sh looks afterwards.
#   killed_mid_run.sh STATE_DIR BIN_DIR     (KESTREL_GUARD_TAG set: see nothing_left.sh)
set -eu
STATE="$1"
BIN_DIR="$2"
ARTIFACTS="$STATE/artifacts"
source "$(dirname "$0")/../e2e/e2e_session.sh"
require_x11_tools
command -v dbus-daemon >/dev/null || { echo "SKIP: no dbus-daemon (package dbus-daemon)"; exit 77; }
[ -n "${KESTREL_GUARD_TAG:-}" ] || fail "KESTREL_GUARD_TAG is not set"
rm -rf "$STATE"
mkdir -p "$STATE"
echo "$KESTREL_GUARD_TAG" >"$STATE/tag"

start_session

"$BIN_DIR/kestrel" --simulate --lang en >"$STATE/simulated-kestrel.log" 2>&1 &
simulated=$!
# The exit trap ends it and waits for it: on its way out it writes its settings into
# the session folder, which must not reappear after the trap has removed it.
EXTRA_PIDS="$simulated"
simulated_sim=
for i in $(seq 1 200); do
  simulated_sim=$(ps -o pid= --ppid "$simulated" 2>/dev/null | head -n 1 | tr -d ' ')
  [ -n "$simulated_sim" ] && break
  sleep 0.1
done
[ -n "$simulated_sim" ] || fail "kestrel --simulate started no kestrel-sim"

dbus-daemon --session --fork --print-pid=3 3>"$STATE/bus.pid" >/dev/null 2>&1 || fail "dbus-daemon did not start"
bus=$(head -n 1 "$STATE/bus.pid")

# Every one of them carries the tag in its environment, or nothing_left.sh could not
# see what is left of them.
for pid in "$XVFB_PID" "$SIM_PID" "$KESTREL_PID" "$simulated" "$simulated_sim" "$bus"; do
  grep -q -z -x -F "KESTREL_GUARD_TAG=$KESTREL_GUARD_TAG" "/proc/$pid/environ" ||
    fail "process $pid ($(cat "/proc/$pid/comm")) does not carry the tag"
  echo "$pid $(cat "/proc/$pid/comm")" >>"$STATE/started"
done
# Its exit trap removes this folder: gone afterwards, the test could clean up after itself.
echo "$SESSION_DIR" >"$STATE/session_dir"
echo "-- under way, waiting to be killed"
echo ready >"$STATE/ready"
sleep 3600
