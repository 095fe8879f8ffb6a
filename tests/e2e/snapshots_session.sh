# The Snapshots window and the store file, for the snapshot end-to-end tests. Source
# it after e2e_session.sh and start_session.

STORE_FILE="$XDG_DATA_HOME/org.kestrel.Kestrel/Kestrel.xml"
SETTING_ITEMS="01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f"

# The Snapshots window (resources/ui/snapshots_window.ui, 640x420 at first) is moved
# to the screen's bottom right, clear of the editor's fields and its Write label.
# Its controls, measured from the window's bottom and sides: the button row 22 from
# the bottom (Take and Load from the left), the name row 50 from the bottom, and the
# first row of the list 42 from the top.
SNAP_X=640
SNAP_Y=520
BUTTON_ROW_FROM_BOTTOM=22
NAME_ROW_FROM_BOTTOM=50
TAKE_X=58
LOAD_X=163
NAME_FIELD_X=300
FIRST_ROW_Y=42

open_snapshots_window() {
  choose_menu_item "$MENU_SERVO_X" 2 "$SERVO_MENU_ITEMS"
  SNAP_WINDOW=$(wait_for_window "$(en_string snapshots)" 10) || fail "Servo > Snapshots... opened no window"
  xdotool windowmove --sync "$SNAP_WINDOW" "$SNAP_X" "$SNAP_Y" 2>/dev/null || xdotool windowmove "$SNAP_WINDOW" "$SNAP_X" "$SNAP_Y"
  sleep 0.3
  SNAP_H=$(window_geometry "$SNAP_WINDOW" HEIGHT)
}
snap_click() { click_at $((SNAP_X + $1)) $((SNAP_Y + $2)); }
take_snapshot() { snap_click "$TAKE_X" $((SNAP_H - BUTTON_ROW_FROM_BOTTOM)); }
select_first_snapshot() { snap_click 100 "$FIRST_ROW_Y"; }
load_into_fields() { snap_click "$LOAD_X" $((SNAP_H - BUTTON_ROW_FROM_BOTTOM)); }
# The name of the selected snapshot, copied from the name field as a user would.
selected_name() {
  snap_click "$NAME_FIELD_X" $((SNAP_H - NAME_ROW_FROM_BOTTOM))
  xdotool key ctrl+a ctrl+c
  sleep 0.2
  clipboard
}

# wait_for_exit SECONDS: waits until Kestrel's process has ended.
wait_for_exit() {
  local i
  for i in $(seq 1 $(($1 * 10))); do
    kill -0 "$KESTREL_PID" 2>/dev/null || { wait "$KESTREL_PID" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  fail "Kestrel is still running $1 s later"
}

# write_all_and_confirm: clicks Write and closes the "SetOK" alert.
write_all_and_confirm() {
  local alert
  click_widget detail_set
  alert=$(wait_for_window "$(en_string SetOK)" 30) || fail "no \"SetOK\" alert after writing all settings"
  shot "$1"
  press_key_in "$alert" Return
  wait_until_gone "$alert" 10
}

