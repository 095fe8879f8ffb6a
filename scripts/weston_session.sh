# Helpers for running Kestrel under Wayland on weston's headless back end (the
# end-to-end tests). Source it; it defines functions only.

# start_weston WIDTHxHEIGHT LOG: starts weston headless with the pixman renderer (so
# its screen can be read back) and its desktop shell, on a socket of its own in
# $XDG_RUNTIME_DIR, with --debug so that weston-screenshooter may take the screen;
# exports WAYLAND_DISPLAY; WESTON_PID is set. Fails when weston does not come up.
start_weston() {
  local size=$1 log=$2 socket i
  socket="kestrel-e2e-$$"
  weston --backend=headless-backend.so --use-pixman --width="${size%x*}" --height="${size#*x}" \
         --socket="$socket" --idle-time=0 --debug >"$log" 2>&1 &
  WESTON_PID=$!
  for i in $(seq 1 100); do
    if [ -S "$XDG_RUNTIME_DIR/$socket" ]; then
      export WAYLAND_DISPLAY="$socket"
      return 0
    fi
    kill -0 "$WESTON_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "weston did not start (its log: $log)" >&2
  return 1
}

stop_weston() {
  [ -n "${WESTON_PID:-}" ] && kill "$WESTON_PID" 2>/dev/null || true
}

# wayland_tools_missing: names what the Wayland tests need and is not installed.
wayland_tools_missing() {
  local tool
  for tool in weston weston-screenshooter; do
    command -v "$tool" >/dev/null 2>&1 || echo "$tool"
  done
  if [ -z "$(find /usr/lib /usr/local/lib -path '*qt6/plugins/platforms/libqwayland*' -print -quit 2>/dev/null)" ]; then
    echo "qt6-wayland"
  fi
}
