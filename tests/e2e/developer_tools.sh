#!/usr/bin/env bash
# End to end under Xvfb: Tools > Strings Table Converter... reads a key list and a
# value list from a folder whose name holds a space and a percent sign, through the
# real file dialogs, and writes the table to the file named in the save dialog with
# ".h" added; Tools > Header Browser... lists that folder, shows the table, and
# deletes it after the confirmation, leaving the folder and its other files. Checked
# by the files on disk, Kestrel's log and screenshots.
#   developer_tools.sh BIN_DIR ARTIFACT_DIR
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
source "$(dirname "$0")/e2e_session.sh"

# The tools' buttons relative to their window's top left, measured from screenshots
# (resources/ui/multi_lang_converter.ui and file_list_view.ui, DejaVu Sans, --lang
# en). The Tools title's place in the menu bar is in e2e_session.sh with the others.
KEY_CHOOSE=(540 68)
VALUE_CHOOSE=(540 98)
CONVERT=(540 202)
FIRST_ROW=(195 78)
DELETE=(703 434)

# click_in WINDOW X Y: a click at a point of a window.
click_in() {
  click_at $(($(window_geometry "$1" X) + $2)) $(($(window_geometry "$1" Y) + $3))
}

# answer_file_dialog PATH: types PATH into the file dialog that opens next and accepts it.
answer_file_dialog() {
  local dialog
  dialog=$(wait_for_window 'Open|Save As|Save' 20) || fail "no file dialog opened"
  sleep 0.3
  xdotool type --delay 30 "$1"
  xdotool key Return
  wait_until_gone "$dialog" 10
}

require_x11_tools
start_session

LISTS="$SESSION_DIR/my lists 100%"
mkdir -p "$LISTS"
printf 'greeting\nfarewell\nsay "hi"\n' >"$LISTS/keys.txt"
printf 'Hello\nGoodbye\n' >"$LISTS/values.txt"
printf 'not a header' >"$LISTS/notes.txt"

# --- The converter -----------------------------------------------------------------
note "Tools > Strings Table Converter..."
choose_menu_item "$MENU_TOOLS_X" 0 2
converter=$(wait_for_window "$(en_string converter_title)" 20) || fail "the converter did not open"
shot converter-empty
start=$(mark "$KESTREL_LOG")
click_in "$converter" "${KEY_CHOOSE[@]}"
answer_file_dialog "$LISTS/keys.txt"
wait_after "$KESTREL_LOG" "$start" "^.*file opened $LISTS/keys.txt" 10
click_in "$converter" "${VALUE_CHOOSE[@]}"
answer_file_dialog "$LISTS/values.txt"
wait_after "$KESTREL_LOG" "$start" "^.*file opened $LISTS/values.txt" 10
click_in "$converter" "${CONVERT[@]}"
answer_file_dialog "$LISTS/strings table"
wait_after "$KESTREL_LOG" "$start" 'Creat Succeed' 10
sleep 0.3
shot converter-done

expected=$(printf '"greeting"="Hello";\n"farewell"="Goodbye";\n"say \\"hi\\""="";\n""="";\n_')
written=$(cat "$LISTS/strings table.h"; printf _)
[ "$written" = "$expected" ] || fail "the table reads '$written', expected '$expected'"
[ ! -e "$LISTS/strings table.h.h" ] || fail "a .h.h file was written"
note "the table went to '$LISTS/strings table.h'"

# --- The header browser ---------------------------------------------------------------
note "Tools > Header Browser..."
choose_menu_item "$MENU_TOOLS_X" 1 2
browser=$(wait_for_window "$(en_string browser_title)" 20) || fail "the header browser did not open"
start=$(mark "$KESTREL_LOG")
click_in "$browser" "${FIRST_ROW[@]}"
wait_after "$KESTREL_LOG" "$start" '^.*Select Row is 0,FileName=strings table.h' 10
sleep 0.3
shot browser-selected

click_in "$browser" "${DELETE[@]}"
alert=$(wait_for_window "Delete strings table.h\\?" 20) || fail "the deletion was not confirmed first"
shot browser-confirm
[ -e "$LISTS/strings table.h" ] || fail "the file was deleted before the confirmation"
press_key_in "$alert" Return
wait_until_gone "$alert" 10
wait_after "$KESTREL_LOG" "$start" 'Delete Succeed' 10
sleep 0.3
shot browser-deleted

[ ! -e "$LISTS/strings table.h" ] || fail "the selected file is still there"
[ -f "$LISTS/keys.txt" ] && [ -f "$LISTS/notes.txt" ] || fail "other files of the folder went too"
note "deleted; the folder and its other files are still there"
