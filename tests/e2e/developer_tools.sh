#!/usr/bin/env bash
# End to end under Xvfb: Tools > Strings Table Converter... reads a key list and a
# value list from a folder whose name holds a space and a percent sign, through the
# real file dialogs, and writes the table to the file named in the save dialog with
# ".h" added; converting to that name again asks before replacing the file (Return
# keeps it). Tools > Header Browser... lists that folder, shows the table, and deletes
# it after a question that names the whole path (Return keeps the file), leaving the
# folder and its other files; a big header is previewed by its beginning only, and
# none of its text reaches the log. Checked by the files on disk, Kestrel's log and
# screenshots.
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

# answer_alert TITLE KEY: waits for the alert titled TITLE (a regular expression),
# takes a screenshot named by the third argument, and answers it with KEY.
answer_alert() {
  local alert
  alert=$(wait_for_window "$1" 20) || fail "no alert '$1' was shown"
  sleep 0.3
  shot "$3"
  press_key_in "$alert" "$2"
  wait_until_gone "$alert" 10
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

# The same name again: the save dialog saw "strings table", Kestrel asks about the
# "strings table.h" it writes. Return keeps the file; Replace (Alt+R) replaces it.
REPLACE_TITLE="$(en_string snapshot_replace_question | sed 's/[.?]/\\&/g')"
printf 'greeting' >"$LISTS/keys.txt"
click_in "$converter" "${KEY_CHOOSE[@]}"
answer_file_dialog "$LISTS/keys.txt"
start=$(mark "$KESTREL_LOG")
click_in "$converter" "${CONVERT[@]}"
answer_file_dialog "$LISTS/strings table"
answer_alert "$REPLACE_TITLE" Return converter-replace-question
sleep 0.3
[ "$(cat "$LISTS/strings table.h"; printf _)" = "$expected" ] || fail "Return replaced the file"
[ "$(count_after "$KESTREL_LOG" "$start" 'Creat Succeed')" -eq 0 ] || fail "a table was written after Cancel"
click_in "$converter" "${CONVERT[@]}"
answer_file_dialog "$LISTS/strings table"
answer_alert "$REPLACE_TITLE" alt+r converter-replaced
wait_after "$KESTREL_LOG" "$start" 'Creat Succeed' 10
[ "$(cat "$LISTS/strings table.h")" = '"greeting"="Hello";' ] || fail "the table was not replaced"
[ -z "$(find "$LISTS" -name '.strings table.h.*')" ] || fail "a temporary file was left beside the table"
note "asked before replacing; Return kept the file, Replace replaced it whole"

# --- The header browser ---------------------------------------------------------------
note "Tools > Header Browser..."
choose_menu_item "$MENU_TOOLS_X" 1 2
browser=$(wait_for_window "$(en_string browser_title)" 20) || fail "the header browser did not open"
start=$(mark "$KESTREL_LOG")
click_in "$browser" "${FIRST_ROW[@]}"
wait_after "$KESTREL_LOG" "$start" '^.*Select Row is 0,FileName=strings table.h' 10
sleep 0.3
shot browser-selected

# The question names the whole path, and Return (its default) keeps the file.
DELETE_TITLE="Delete $(printf '%s' "$LISTS/strings table.h" | sed 's/[.?]/\\&/g')\\?"
click_in "$browser" "${DELETE[@]}"
answer_alert "$DELETE_TITLE" Return browser-confirm
sleep 0.3
[ -e "$LISTS/strings table.h" ] || fail "Return deleted the file"
click_in "$browser" "${DELETE[@]}"
answer_alert "$DELETE_TITLE" alt+d browser-confirm-delete
wait_after "$KESTREL_LOG" "$start" 'Delete Succeed' 10
sleep 0.3
shot browser-deleted

[ ! -e "$LISTS/strings table.h" ] || fail "the selected file is still there"
[ -f "$LISTS/keys.txt" ] && [ -f "$LISTS/notes.txt" ] || fail "other files of the folder went too"
note "deleted; the folder and its other files are still there"

# A header of 20 MB: the preview holds its first 256 KB and says so, and the log
# gets none of its text. Refresh (F5) lists it.
head -c $((20 * 1024 * 1024)) /dev/zero | tr '\0' 'x' | fold -w 79 | sed 's/^/"big_key"="/; s/$/";/' >"$LISTS/big.h"
start=$(mark "$KESTREL_LOG")
log_bytes=$(wc -c <"$KESTREL_LOG")
press_key_in "$browser" F5
sleep 0.5
click_in "$browser" "${FIRST_ROW[@]}"
wait_after "$KESTREL_LOG" "$start" '^.*Select Row is 0,FileName=big.h' 10
wait_after "$KESTREL_LOG" "$start" "Read File: [0-9]+ of $(wc -c <"$LISTS/big.h") bytes" 10
sleep 0.5
shot browser-big-preview
grown=$(($(wc -c <"$KESTREL_LOG") - log_bytes))
[ "$grown" -lt 4096 ] || fail "selecting the big header logged $grown bytes"
[ "$(count_after "$KESTREL_LOG" "$start" 'big_key')" -eq 0 ] || fail "the header's text went to the log"
note "the big header is previewed by its beginning; the log grew by $grown bytes"
