#!/usr/bin/env bash
# CPU of the real program sitting idle while connected: Kestrel under Xvfb with its
# real window, log, hot-plug watch and run loop, connected to kestrel-sim through the
# port settings dialog, then left alone. Reads the scheduler's figures of every thread
# of the process from /proc over the idle time and prints the share of one core, the
# wake-ups per second, and which threads woke; then, for comparison, what a loop that
# only wakes every 10 ms costs on this machine (kestrel-wake-floor-bench): the 10 ms
# refresh timer's wake-ups alone cost that much.
#   bench/idle_gui.sh [SECONDS] (default 60)
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BIN=${BIN:-$ROOT/build/bin}
SECONDS_IDLE=${1:-60}
GOAL_PERCENT=0.2
source "$ROOT/scripts/x11_session.sh"
SESSION=$(mktemp -d /tmp/kestrel-idle.XXXXXX)
export XDG_RUNTIME_DIR=$SESSION/runtime XDG_CONFIG_HOME=$SESSION/config XDG_DATA_HOME=$SESSION/data
export XDG_CACHE_HOME=$SESSION/cache DBUS_SESSION_BUS_ADDRESS="unix:path=$SESSION/no-session-bus"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY SESSION_MANAGER
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$SESSION/ports"
start_xvfb || exit 1
KESTREL=
"$BIN/kestrel-sim" --wire-time --link "$SESSION/ports/usb-kestrel-sim" 2>"$SESSION/sim.log" &
SIM=$!
trap '[ -n "$KESTREL" ] && kill $KESTREL 2>/dev/null; kill $SIM 2>/dev/null; stop_xvfb; rm -rf "$SESSION"' EXIT
wait_for_log "$SESSION/sim.log" '^LINK ' 20 || exit 1
"$BIN/kestrel" --port-dir "$SESSION/ports" --lang en >"$SESSION/stdout" 2>"$SESSION/log" &
KESTREL=$!
WINDOW=$(kestrel_window) || { echo "Kestrel's window did not appear" >&2; exit 1; }
wait_for_log "$SESSION/log" 'Find Serial port usb-kestrel-sim' 30 || exit 1
focus_window "$WINDOW"
xdotool key ctrl+k
dialog=$(wait_for_window 'Serial Port.*' 10) || { echo "the port settings dialog did not open" >&2; exit 1; }
focus_window "$dialog"
xdotool key Return
# Connected once the chain has read every item and the position after it.
wait_for_log "$SESSION/sim.log" '^RX ff 04 97 fe$' 60 || { echo "the read chain did not end" >&2; exit 1; }
# The pointer is parked off the window so that no hover help or repaint follows it.
xdotool mousemove 1270 950
sleep 2

# thread_figures: "tid name run_ns voluntary_switches" for every thread.
thread_figures() {
  local task name run switches
  for task in /proc/"$KESTREL"/task/*; do
    read -r run _ <"$task/schedstat" 2>/dev/null || continue
    name=$(tr ' ' '_' <"$task/comm")
    switches=$(sed -n 's/^voluntary_ctxt_switches:\s*//p' "$task/status")
    echo "${task##*/} $name $run $switches"
  done
}

before=$(thread_figures)
start_ns=$(date +%s%N)
sleep "$SECONDS_IDLE"
after=$(thread_figures)
wall_ns=$(($(date +%s%N) - start_ns))
kill -0 "$KESTREL" 2>/dev/null || { echo "Kestrel ended during the idle time" >&2; exit 1; }

join <(echo "$before" | sort) <(echo "$after" | sort) | awk -v wall="$wall_ns" -v goal="$GOAL_PERCENT" -v s="$SECONDS_IDLE" '
  { run = $6 - $3; wake = $7 - $4; total += run; wakes += wake
    if (run > 0 || wake > 0) printf "  thread %-16s %7.3f %% of a core, %6.1f wake-ups/s\n", $2, 100 * run / wall, wake / (wall / 1e9) }
  END { pct = 100 * total / wall
        printf "Idle, connected, %d s, real program under Xvfb: %.3f %% of a core (goal < %.1f %%) %s, %.0f wake-ups/s\n",
               s, pct, goal, pct < goal ? "met" : "NOT met", wakes / (wall / 1e9) }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -x "$BIN/kestrel-wake-floor-bench" ]; then "$BIN/kestrel-wake-floor-bench" "$SECONDS_IDLE"; fi
