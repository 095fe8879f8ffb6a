# ./run on a machine without a display: Kestrel runs on a private Xvfb display, is
# connected through its port settings dialog, and a screenshot of the connected
# editor is saved once the servo's settings have been read. Source it after
# common.sh and x11_session.sh; call headless_run OUTPUT ARGS...

headless_run() {
  local output="$1"; shift
  local log runtime status=0
  runtime="$(mktemp -d /tmp/kestrel-run.XXXXXX)"
  chmod 700 "$runtime"
  log="$runtime/kestrel.log"
  export XDG_RUNTIME_DIR="$runtime"
  # The scripted run's --lang and port are not the user's: keep them out of the
  # user's settings.
  export XDG_CONFIG_HOME="$runtime/config"

  start_xvfb || return 1
  "$KESTREL_ROOT/build/bin/kestrel" --lang en "$@" >"$log" 2>&1 &
  local kestrel=$!
  trap 'kill $kestrel 2>/dev/null; stop_xvfb; rm -rf "$runtime"' RETURN

  local window
  window=$(kestrel_window) || { echo "Kestrel's window did not appear; its log:" >&2; cat "$log" >&2; return 1; }
  wait_for_log "$log" 'Find Serial port' 10 || { cat "$log" >&2; return 1; }
  focus_window "$window"
  # Connection > Serial Port... (Ctrl+K), then confirm the first usable port.
  xdotool key ctrl+k
  local dialog
  dialog=$(wait_for_window 'Serial Port.*' 10) || { echo "The port settings dialog did not open" >&2; return 1; }
  focus_window "$dialog"
  xdotool key Return
  echo "Connecting (the program waits 5 s after the port opens, while the board starts)..."
  if wait_for_log "$log" 'PresentLoad=' 40; then
    sleep 0.5
    screenshot "$output" "$window"
    echo "Screenshot of the connected editor: $output"
  else
    status=1
    screenshot "$output" "$window"
    echo "The servo's settings were not read; screenshot of the window as it is: $output" >&2
    tail -n 40 "$log" >&2
  fi
  return $status
}
