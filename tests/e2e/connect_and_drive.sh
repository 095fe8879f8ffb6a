#!/usr/bin/env bash
# End to end under Xvfb: connect from the port settings dialog, drive the dial,
# reboot after confirming, cancel a factory reset and then confirm one. Checked by
# the frames kestrel-sim receives, Kestrel's log and the text the fields show.
#   connect_and_drive.sh BIN_DIR ARTIFACT_DIR
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
source "$(dirname "$0")/e2e_session.sh"

require_x11_tools
start_session

# A point on a circle about the dial's centre: ANGLE in degrees counter-clockwise
# from the right, RADIUS in pixels.
dial_point() {
  local cx cy
  read -r cx cy < <(widget_centre dialFace)
  awk -v cx="$cx" -v cy="$cy" -v a="$1" -v r="$2" \
    'BEGIN { t = a * atan2(0, -1) / 180; printf "%d %d\n", cx + r * cos(t), cy - r * sin(t) }'
}

# --- Connect ------------------------------------------------------------------
note "connecting through Connection > Serial Port..."
connect_through_port_dialog
grep -q -x 'RX ff 04 90 fe' "$SIM_LOG" || fail "the simulator never received the detection frame"
for item in 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 14; do
  grep -q -x "RX ff 05 91 $item fe" "$SIM_LOG" || fail "the read chain never asked for item $item"
done
# The fields show what the servo answered.
for field in "sID_value 01" "MaxTemp_value 05" "MaxLoad_value 08" "Kp_value 09" "OverTemp_value 0c"; do
  set -- $field
  shown=$(field_text "$1")
  [ "$shown" = "$(sim_value "$2")" ] || fail "$1 shows '$shown', the servo answered $(sim_value "$2") for item $2"
done
shot connected

# --- Drag on the dial -----------------------------------------------------------
note "dragging the knob from 45 to 135 degrees"
sim_start=$(mark "$SIM_LOG")
log_start=$(mark "$KESTREL_LOG")
read -r x y < <(dial_point 45 70)
move_to "$x" "$y"
xdotool mousedown 1
for angle in 55 65 75 85 95 105 115 125 135; do
  read -r x y < <(dial_point "$angle" 70)
  move_to "$x" "$y"
  sleep 0.05
done
xdotool mouseup 1
wait_after "$KESTREL_LOG" "$log_start" '\] MouseUp$' 10
# One set-position frame for the press and one for every move.
for i in $(seq 1 100); do
  [ "$(count_after "$SIM_LOG" "$sim_start" '^RX ff 06 96 ')" -ge 10 ] && break
  sleep 0.1
done
frames=$(count_after "$SIM_LOG" "$sim_start" '^RX ff 06 96 ')
[ "$frames" -ge 10 ] || fail "the drag sent $frames set-position frames, expected at least 10"
hex_positions=$(lines_after "$SIM_LOG" "$sim_start" | sed -n 's/^RX ff 06 96 \(..\) \(..\) fe$/\1\2/p')
previous=-1
for hex in $hex_positions; do
  position=$((16#$hex))
  [ "$position" -ge 0 ] && [ "$position" -le 1023 ] || fail "set-position frame for $position"
  [ "$position" -gt "$previous" ] || fail "positions do not grow along a counter-clockwise drag: $hex_positions"
  previous=$position
done
target=$previous
note "the drag sent $frames set-position frames, the last for position $target"
shot dial-dragged
# The servo went there: read its position back with the capture label.
reached=""
for attempt in $(seq 1 20); do
  log_start=$(mark "$KESTREL_LOG")
  click_widget capture
  wait_after "$KESTREL_LOG" "$log_start" '\] str=[0-9]+,angle=' 10
  reached=$(lines_after "$KESTREL_LOG" "$log_start" | sed -n 's/.*\] str=\([0-9]*\),angle=.*/\1/p' | tail -n 1)
  [ "$reached" = "$target" ] && break
  sleep 0.5
done
[ "$reached" = "$target" ] || fail "the servo reports position $reached, the dial sent $target"
[ "$(field_text angle)" = "$target" ] || fail "the position field does not show $target"
# Reading the position field put the focus in it; leaving it without typing must
# not send a position (that would move the servo).
sim_start=$(mark "$SIM_LOG")
click_widget sID_value
sleep 1
if lines_after "$SIM_LOG" "$sim_start" | grep -q 'RX ff 06 96'; then
  fail "leaving the position field without typing sent a position"
fi

# --- Reboot through the menu and the confirmation ---------------------------
note "Servo > Reboot Servo..., then Confirm"
sim_start=$(mark "$SIM_LOG")
log_start=$(mark "$KESTREL_LOG")
choose_menu_by_keys "$SERVO_MENU_KEY" "$SERVO_REBOOT_KEY"
wait_after "$KESTREL_LOG" "$log_start" '\] true$' 10
sleep 0.3
shot reboot-confirmation
read -r mx my mw mh < <(ui_rect ContrainerView_MsgView)
# The dialog swallows the mouse: a press and drag on the part of the dial box (the
# 200x200 square about the dial's centre) that it covers must not move the dial.
px=$((mx + mw - 3))
py=$((my + 36))
read -r dx dy dw dh < <(ui_rect dialFace)
if [ $((px - dx - dw / 2)) -le -100 ] || [ $((py + 20 - dy - dh / 2)) -ge 100 ]; then
  fail "the layout changed: ($px,$py) is no longer on the dial box under the confirmation dialog"
fi
read -r x y < <(content_point "$px" "$py")
move_to "$x" "$y"
xdotool mousedown 1 mousemove --sync "$x" $((y + 20)) mouseup 1
sleep 0.5
[ "$(count_after "$SIM_LOG" "$sim_start" '^RX ff 06 96 ')" -eq 0 ] || fail "a drag over the confirmation dialog moved the dial"
[ "$(count_after "$KESTREL_LOG" "$log_start" '\] angel=')" -eq 0 ] || fail "a drag over the confirmation dialog reached the dial"
click_at $(content_point $((mx + mw - MSG_CONFIRM_FROM_RIGHT)) $((my + mh - MSG_BUTTON_FROM_BOTTOM)))
wait_after "$KESTREL_LOG" "$log_start" '\] ok$' 10
wait_after "$SIM_LOG" "$sim_start" '^RX ff 04 94 fe$' 10
# The reboot's reply reads every setting again.
wait_after "$KESTREL_LOG" "$log_start" 'PresentLoad=' 30
sleep 0.5
reboots=$(grep -c -x 'RX ff 04 94 fe' "$SIM_LOG" || true)
[ "$reboots" -eq 1 ] || fail "the simulator received $reboots reboot frames, expected exactly one"
shot rebooted

# --- Factory reset: cancel, then confirm --------------------------------------
note "Servo > Reset to Factory Settings..., then Cancel"
sim_start=$(mark "$SIM_LOG")
log_start=$(mark "$KESTREL_LOG")
choose_menu_by_keys "$SERVO_MENU_KEY" "$SERVO_RESET_KEY"
wait_after "$KESTREL_LOG" "$log_start" '\] true$' 10
sleep 0.3
shot reset-confirmation
click_at $(content_point $((mx + mw - MSG_CANCEL_FROM_RIGHT)) $((my + mh - MSG_BUTTON_FROM_BOTTOM)))
wait_after "$KESTREL_LOG" "$log_start" '\] cancel$' 10
sleep 1
[ "$(count_after "$SIM_LOG" "$sim_start" '^RX ')" -eq 0 ] || fail "cancelling the reset sent: $(lines_after "$SIM_LOG" "$sim_start" | grep '^RX ')"
shot reset-cancelled

note "Servo > Reset to Factory Settings..., then Confirm"
sim_start=$(mark "$SIM_LOG")
log_start=$(mark "$KESTREL_LOG")
choose_menu_by_keys "$SERVO_MENU_KEY" "$SERVO_RESET_KEY"
wait_after "$KESTREL_LOG" "$log_start" '\] true$' 10
click_at $(content_point $((mx + mw - MSG_CONFIRM_FROM_RIGHT)) $((my + mh - MSG_BUTTON_FROM_BOTTOM)))
wait_after "$SIM_LOG" "$sim_start" '^RX ff 04 95 fe$' 10
wait_after "$KESTREL_LOG" "$log_start" 'PresentLoad=' 30
sleep 0.5
resets=$(grep -c -x 'RX ff 04 95 fe' "$SIM_LOG" || true)
[ "$resets" -eq 1 ] || fail "the simulator received $resets reset frames, expected exactly one"
[ "$(grep -c -x 'RX ff 04 94 fe' "$SIM_LOG" || true)" -eq 1 ] || fail "the reset confirmation sent a reboot"
shot reset-done

note "PASS"
