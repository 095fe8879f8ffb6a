# The private desktop session the GUI benchmarks run the real program in: a session
# folder with its own runtime, config, data and cache folders and a port folder, no
# session bus, and a display of its own (Xvfb). Sourced; sets BIN and SESSION, starts
# Xvfb and exports DISPLAY. connect_kestrel starts the program in it; stop_gui_env
# stops Xvfb and removes the session folder.
#   ROOT: the checkout; BIN: where the programs are (ROOT/build/bin by default)
BIN=${BIN:-$ROOT/build/bin}
source "$ROOT/scripts/x11_session.sh"
SESSION=$(mktemp -d /tmp/kestrel-gui-bench.XXXXXX)
use_private_session "$SESSION"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
mkdir -p "$SESSION/ports"
stop_gui_env() {
  stop_xvfb
  rm -rf "$SESSION"
}
# connect_kestrel PORT: starts Kestrel in the session (its log in $SESSION/log), waits
# for its window and for PORT to be found, and connects to PORT through the port
# settings dialog. Sets KESTREL (the process) and WINDOW (its main window).
connect_kestrel() {
  "$BIN/kestrel" --port-dir "$SESSION/ports" --lang en >"$SESSION/stdout" 2>"$SESSION/log" &
  KESTREL=$!
  WINDOW=$(kestrel_window) || { echo "Kestrel's window did not appear" >&2; return 1; }
  wait_for_log "$SESSION/log" "Find Serial port $1" 30 || return 1
  connect_with_keys "$WINDOW"
}
start_xvfb || { rm -rf "$SESSION"; exit 1; }
