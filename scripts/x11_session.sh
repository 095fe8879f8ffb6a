# Helpers for driving Kestrel on a private X display (./run without a display, and
# the end-to-end tests). Source it; it defines functions only.

# start_xvfb: starts Xvfb on a free display and exports DISPLAY; XVFB_PID is set.
start_xvfb() {
  local display
  for display in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
    Xvfb ":$display" -screen 0 1280x960x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 1 50); do
      if xdpyinfo -display ":$display" >/dev/null 2>&1; then
        export DISPLAY=":$display"
        return 0
      fi
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null || true
  done
  echo "no free X display for Xvfb" >&2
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

# kestrel_window: the id of Kestrel's main window, once it is mapped.
kestrel_window() {
  local id i
  for i in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name '^Kestrel$' 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# wait_for_window NAME: the id of a visible window whose title matches NAME.
wait_for_window() {
  local id i
  for i in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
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
