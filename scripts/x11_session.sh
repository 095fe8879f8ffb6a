# Helpers for driving Kestrel on a private X display (./run without a display, the
# end-to-end tests and the GUI benchmarks). Source it; it defines functions only.

# use_private_session DIR: nothing of the user's desktop session for what starts from
# here on: runtime, settings, data and cache folders of its own under DIR, and no
# session bus (Kestrel then logs that notifications are unavailable; no bus daemon
# is started behind anyone's back). The display is the caller's to choose.
use_private_session() {
  export XDG_RUNTIME_DIR="$1/runtime" XDG_CONFIG_HOME="$1/config" XDG_DATA_HOME="$1/data" XDG_CACHE_HOME="$1/cache"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$1/no-session-bus"
  unset SESSION_MANAGER
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
}

# start_xvfb [WIDTHxHEIGHT]: starts Xvfb (1280x960 unless told) on a free display and
# exports DISPLAY; XVFB_PID is set. Xvfb picks the display itself (-displayfd), so
# that several sessions started at the same moment never end up sharing one server.
start_xvfb() {
  local number_file display i
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1:-1280x960}x24" -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  for i in $(seq 1 100); do
    display=$(tr -dc '0-9' <"$number_file")
    if [ -n "$display" ] && xdpyinfo -display ":$display" >/dev/null 2>&1; then
      rm -f "$number_file"
      export DISPLAY=":$display"
      return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  kill "$XVFB_PID" 2>/dev/null || true
  echo "Xvfb did not start" >&2
  return 1
}

stop_xvfb() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
}

# wait_for_log FILE PATTERN SECONDS: waits until FILE has a line matching PATTERN.
wait_for_log() {
  local file="$1" pattern="$2" seconds="$3" i
  for i in $(seq 1 $((seconds * 10))); do
    grep -q -E "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "timed out waiting for '$pattern' in $file" >&2
  return 1
}

# kestrel_window [OTHER]: the id of Kestrel's main window, once it is mapped. Menus
# and other small windows carry the same name; the main window is the one at least
# as wide as the editor. OTHER: the main window of another Kestrel still running,
# which is passed over.
kestrel_window() {
  local id i
  for i in $(seq 1 300); do
    for id in $(windows_named Kestrel); do
      if [ "$id" != "${1:-}" ] && [ "$(window_geometry "$id" WIDTH)" -ge 1024 ] 2>/dev/null; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

# window_geometry ID FIELD: one of X, Y, WIDTH, HEIGHT of a window.
window_geometry() {
  xdotool getwindowgeometry --shell "$1" 2>/dev/null | sed -n "s/^$2=//p"
}

# windows_named PATTERN: the ids of the visible windows whose title matches the
# extended regular expression (xdotool's own --name search misses windows that
# carry their title only as _NET_WM_NAME, such as Qt's menus).
windows_named() {
  local id
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    if xdotool getwindowname "$id" 2>/dev/null | grep -q -E -x -- "$1"; then echo "$id"; fi
  done
}

# wait_for_window NAME-PATTERN SECONDS [OTHER]: prints the id of the first visible
# window whose title matches the pattern, once there is one; window OTHER (another
# Kestrel's of the same name) is passed over.
wait_for_window() {
  local id i
  for i in $(seq 1 $(($2 * 10))); do
    for id in $(windows_named "$1"); do
      if [ "$id" != "${3:-}" ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  echo "timed out waiting for a window named '$1'" >&2
  return 1
}

# focus_window ID: raises and focuses a window (there is no window manager on Xvfb).
focus_window() {
  xdotool windowraise "$1" windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
}

# screenshot FILE [WINDOW]: a window (the whole screen without one) as a PNG.
screenshot() {
  import -window "${2:-root}" "$1"
}

# connect_with_keys WINDOW: opens the port settings dialog with Ctrl+K in Kestrel's
# main WINDOW and accepts it as it stands (the port it offers first).
connect_with_keys() {
  local dialog
  focus_window "$1"
  xdotool key ctrl+k
  dialog=$(wait_for_window 'Serial Port.*' 10) || { echo "the port settings dialog did not open" >&2; return 1; }
  focus_window "$dialog"
  xdotool key Return
}
