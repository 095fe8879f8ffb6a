# Shared by the end-to-end tests of the monitor windows and the position read. Source
# it after e2e_session.sh (which has sim_position and answer_file_dialog).

# dial_point ANGLE RADIUS: the screen point at ANGLE degrees (counter-clockwise from
# the right) and RADIUS pixels from the dial's centre.
dial_point() {
  local cx cy
  read -r cx cy < <(widget_centre dialFace)
  awk -v cx="$cx" -v cy="$cy" -v a="$1" -v r="$2" \
    'BEGIN { t = a * atan2(0, -1) / 180; printf "%d %d\n", cx + r * cos(t), cy - r * sin(t) }'
}

# wait_for_servo_at POSITION MARK SECONDS: waits until the simulator, polled by the
# live monitor or asked by a read, reports POSITION after MARK.
wait_for_servo_at() {
  local i
  for i in $(seq 1 $(($3 * 10))); do
    if lines_after "$SIM_LOG" "$2" | grep -q -E '^TX ff 06 97 ' && [ "$(sim_position "$2")" = "$1" ]; then return 0; fi
    sleep 0.1
  done
  fail "the servo did not report position $1 within $3 s"
}

# show_window TITLE KEY: opens a window with its shortcut in the main window and
# moves it over the editor's left side (there is no window manager to place it).
show_window() {
  local id
  press_key_in "$MAIN_WINDOW" "$2"
  id=$(wait_for_window "$1" 10) || fail "$2 did not open the $1 window"
  xdotool windowmove --sync "$id" 0 0 2>/dev/null || xdotool windowmove "$id" 0 0
  sleep 0.5
  echo "$id"
}

# check_position_read_after_chain [SIM_MARK]: the position was read once the chain's
# last item was, and the position field shows where the simulated servo stands.
check_position_read_after_chain() {
  local mark=${1:-0} chain_end position_read standing
  wait_after "$SIM_LOG" "$mark" '^RX ff 04 97 fe$' 10
  chain_end=$(lines_after "$SIM_LOG" "$mark" | grep -n -x 'RX ff 05 91 14 fe' | head -n 1 | cut -d: -f1)
  position_read=$(lines_after "$SIM_LOG" "$mark" | grep -n -x 'RX ff 04 97 fe' | head -n 1 | cut -d: -f1)
  [ "$position_read" -gt "$chain_end" ] || fail "the position was read before the chain's item 20"
  wait_after "$KESTREL_LOG" 0 '\] str=[0-9]+,angle=' 10
  standing=$(sim_position "$mark")
  [ "$(field_text angle)" = "$standing" ] || fail "the position field does not show the servo's position $standing"
}
