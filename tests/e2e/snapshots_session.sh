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

# open_snapshots_window [OTHER]: Servo > Snapshots..., the window moved to its place;
# OTHER is another Kestrel's Snapshots window, passed over.
open_snapshots_window() {
  choose_menu_by_keys "$SERVO_MENU_KEY" "$SERVO_SNAPSHOTS_KEY"
  SNAP_WINDOW=$(wait_for_window "$(en_string snapshots)" 10 "${1:-}") || fail "Servo > Snapshots... opened no window"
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

# ends_with_status_0 SECONDS: waits until Kestrel has ended, and fails unless its
# exit status is 0.
ends_with_status_0() {
  local i status=0
  for i in $(seq 1 $(($1 * 10))); do
    kill -0 "$KESTREL_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$KESTREL_PID" 2>/dev/null && fail "Kestrel is still running $1 s later"
  wait "$KESTREL_PID" || status=$?
  [ "$status" = 0 ] || fail "Kestrel ended with status $status"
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


# seed_store NAME...: a saved store holding one snapshot of each NAME, written before
# Kestrel first uses the store (it reads it when the Snapshots window first opens).
seed_store() {
  local name item values=(3 1 0 1 70 45 140 300 32 0 12 100 100 100 -5)
  mkdir -p "$(dirname "$STORE_FILE")"
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<kestrel-store version="1">'
    for name in "$@"; do
      echo "    <snapshot name=\"$name\" taken=\"2026-12-18T09:00:00Z\" servoId=\"3\">"
      for item in $(seq 1 15); do echo "        <setting item=\"$item\" value=\"${values[$((item - 1))]}\"/>"; done
      echo '    </snapshot>'
    done
    echo '</kestrel-store>'
  } >"$STORE_FILE"
}

# type_first_snapshot_name NAME: selects the first snapshot and types NAME over its
# name in the name field (an empty NAME empties the field), without applying it.
type_first_snapshot_name() {
  select_first_snapshot
  snap_click "$NAME_FIELD_X" $((SNAP_H - NAME_ROW_FROM_BOTTOM))
  xdotool key ctrl+a BackSpace
  if [ -n "$1" ]; then xdotool type --delay 30 "$1"; fi
  sleep 0.2
}

# rename_first_snapshot NAME: renames the first snapshot as a user does, typing the
# name and pressing Return. The change is unsaved until File > Save.
rename_first_snapshot() {
  type_first_snapshot_name "$1"
  xdotool key Return
  sleep 0.3
}

# stacked_above UPPER LOWER: true when window UPPER is stacked above window LOWER.
stacked_above() {
  local order upper lower
  order=$(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p')
  upper=$(echo "$order" | grep -n -x "$(printf '0x%x' "$1")" | cut -d: -f1)
  lower=$(echo "$order" | grep -n -x "$(printf '0x%x' "$2")" | cut -d: -f1)
  [ -n "$upper" ] && [ -n "$lower" ] && [ "$upper" -lt "$lower" ]
}
