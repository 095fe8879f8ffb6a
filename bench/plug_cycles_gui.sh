#!/usr/bin/env bash
# Memory of the real program over plug cycles, under Xvfb with kestrel-sim: each cycle
# plugs the simulator in (the connected alert is answered), connects through the port
# settings dialog, pulls the port in the middle of the read chain (the removal alert
# is answered) and prints Kestrel's resident memory.
#   bench/plug_cycles_gui.sh [CYCLES] (default 25; about 8 s a cycle)
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BIN=${BIN:-$ROOT/build/bin}
CYCLES=${1:-25}
source "$ROOT/scripts/common.sh"
source "$ROOT/scripts/x11_session.sh"
SESSION=$(mktemp -d /tmp/kestrel-plug.XXXXXX)
use_private_session "$SESSION"
export QT_QPA_PLATFORM=xcb
mkdir -p "$SESSION/ports"
start_xvfb || exit 1
"$BIN/kestrel" --port-dir "$SESSION/ports" --lang en >"$SESSION/stdout" 2>"$SESSION/log" &
KESTREL=$!
SIM=
trap 'kill $KESTREL 2>/dev/null; [ -n "$SIM" ] && kill $SIM 2>/dev/null; stop_xvfb; rm -rf "$SESSION"' EXIT
WINDOW=$(kestrel_window) || { echo "Kestrel's window did not appear" >&2; exit 1; }
sleep 1

answer_alert() {
  local alert i
  alert=$(wait_for_window 'Serial Notice' 20) || { echo "no $1 alert" >&2; tail -5 "$SESSION/log" >&2; exit 1; }
  focus_window "$alert"
  xdotool key Return
  for i in $(seq 1 50); do [ -z "$(windows_named 'Serial Notice')" ] && break; sleep 0.1; done
}

for cycle in $(seq 1 "$CYCLES"); do
  "$BIN/kestrel-sim" --wire-time --link "$SESSION/ports/usb-kestrel-sim" 2>"$SESSION/sim.log" &
  SIM=$!
  answer_alert connected
  connect_with_keys "$WINDOW" || exit 1
  wait_for_log "$SESSION/sim.log" '^RX ff 05 91 09' 30 || { echo "the read chain did not start" >&2; exit 1; }
  kill -9 "$SIM"
  wait "$SIM" 2>/dev/null
  SIM=
  rm -f "$SESSION/ports/usb-kestrel-sim"
  answer_alert removed
  sleep 0.5
  echo "cycle $cycle $(grep VmRSS /proc/$KESTREL/status)"
done
