#!/usr/bin/env bash
# End to end under Wayland: weston's headless back end (the pixman renderer, so its
# screen can be read back, and its desktop shell with a panel) on a private socket,
# and `kestrel --simulate --connect usb-kestrel-sim` on Qt's Wayland platform, with
# no input at all. weston-screenshooter (weston lets clients take screenshots when
# started with --debug) takes the screen as the wait dialog shows and again once the
# read chain has ended: then every value field of the editor shows text, where at the
# first shot the fields that the wait dialog leaves in view were empty. On a screen
# smaller than the editor the window asks to be maximized, and its size is then the
# desktop's (any other is a protocol error that ends the program): the fields in view
# are checked, and the program must still be running at the end.
#   wayland_smoke.sh BIN_DIR ARTIFACT_DIR [WIDTHxHEIGHT]   (1280x960 by default)
set -eu
BIN_DIR="$1"
ARTIFACTS="$2"
SIZE="${3:-1280x960}"
SCREEN_WIDTH=${SIZE%x*} SCREEN_HEIGHT=${SIZE#*x}
source "$(dirname "$0")/e2e_session.sh"
source "$E2E_SOURCE_DIR/scripts/weston_session.sh"

# The value fields, in the editor's registry order.
VALUE_FIELDS="sID_value ACK_value AlarmLED_value Torque_value MaxTemp_value MinVolt_value MaxVolt_value
MaxLoad_value Kp_value Ki_value Kd_value OverTemp_value OverVolt_value OverLoad_value CalibrationAngle_value
StatusError_value StatusDetail_value PresentVolt_value PresentTemp_value PresentLoad_value angle"

missing="$(wayland_tools_missing) $(command -v convert >/dev/null 2>&1 || echo imagemagick)"
if [ -n "${missing// /}" ]; then
  echo "SKIP: missing" $missing "(./test installs weston, qt6-wayland and imagemagick)"
  exit 77
fi

rm -rf "$ARTIFACTS"
mkdir -p "$ARTIFACTS"
KESTREL_LOG="$ARTIFACTS/kestrel.log"
SESSION_DIR=$(mktemp -d /tmp/kestrel-wayland.XXXXXX)
WESTON_PID="" KESTREL_PID=""
finish() {
  local status=$?
  trap - EXIT
  for pid in $KESTREL_PID $WESTON_PID; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ "$status" -ne 0 ]; then
    echo "--- last lines of $KESTREL_LOG" >&2
    tail -n 20 "$KESTREL_LOG" >&2 2>/dev/null || true
    echo "--- last lines of weston's log" >&2
    tail -n 20 "$ARTIFACTS/weston.log" >&2 2>/dev/null || true
  fi
  rm -rf "$SESSION_DIR"
  echo "artifacts in $ARTIFACTS:"
  ls -1 "$ARTIFACTS" | sed "s|^|  $ARTIFACTS/|"
  exit "$status"
}
trap finish EXIT
trap 'exit 143' INT TERM

use_private_session "$SESSION_DIR"
unset DISPLAY

start_weston "$SIZE" "$ARTIFACTS/weston.log" || fail "weston did not start"
export QT_QPA_PLATFORM=wayland
note "weston headless on $WAYLAND_DISPLAY"

# screenshot NAME: the whole screen, as weston-screenshooter takes it.
screenshot() {
  local taken
  rm -f "$SESSION_DIR"/wayland-screenshot-*.png
  (cd "$SESSION_DIR" && timeout 20 weston-screenshooter) || fail "weston-screenshooter did not take the screen"
  taken=$(ls "$SESSION_DIR"/wayland-screenshot-*.png 2>/dev/null | head -n 1)
  [ -n "$taken" ] || fail "weston-screenshooter wrote no screenshot"
  mv "$taken" "$ARTIFACTS/$1.png"
  note "screenshot $ARTIFACTS/$1.png"
}

# The editor content's top left in a screenshot: its header band (#15171B) starts
# under the menu bar, wherever the shell put the window.
content_origin() {
  local y x
  y=$(convert "$1" -crop 1x600+640+0 txt:- | awk -F'[ ,:]+' '/#15171B/ { print $2; exit }')
  [ -n "$y" ] || fail "no editor in $1"
  x=$(convert "$1" -crop 640x1+0+$((y + 20)) txt:- | awk -F'[ ,:]+' '/#15171B/ { print $1; exit }')
  echo "$x $y"
}

# has_text SHOT FIELD: whether the field's inside shows light text on its dark ground
# (a drop-down list's arrow left out).
has_text() {
  local x y w h lit
  read -r x y w h < <(ui_rect "$2")
  case "$2" in ACK_value|AlarmLED_value|Torque_value) w=$((w - 20)) ;; esac
  lit=$(convert "$1" -crop "$((w - 8))x$((h - 6))+$((CONTENT_X + x + 4))+$((CONTENT_Y + y + 3))" +repage \
        -colorspace Gray -threshold 55% -format '%[fx:mean]' info:)
  awk -v lit="$lit" 'BEGIN { exit !(lit > 0) }'
}

# in_view FIELD: whether the field lies on the screen, clear of the scroll bar and the
# row of commands that a window smaller than the editor keeps at its foot.
in_view() {
  local x y w h
  read -r x y w h < <(ui_rect "$1")
  [ $((CONTENT_X + x + w)) -le $((SCREEN_WIDTH - 20)) ] && [ $((CONTENT_Y + y + h)) -le $((SCREEN_HEIGHT - 80)) ]
}

# under_wait_dialog FIELD: whether the wait dialog covers the field.
under_wait_dialog() {
  local x y w h dx dy dw dh
  read -r x y w h < <(ui_rect "$1")
  read -r dx dy dw dh < <(ui_rect ContrainerView_WaitView)
  [ "$x" -lt $((dx + dw)) ] && [ $((x + w)) -gt "$dx" ] && [ "$y" -lt $((dy + dh)) ] && [ $((y + h)) -gt "$dy" ]
}

"$BIN_DIR/kestrel" --simulate --connect usb-kestrel-sim --lang en >"$ARTIFACTS/kestrel.stdout" 2>"$KESTREL_LOG" &
KESTREL_PID=$!
wait_for_log "$KESTREL_LOG" 'connect usb-kestrel-sim: port 0' 30 || fail "kestrel did not take up --connect"
# The program pauses 5 s once the port is open: the wait dialog is on the screen.
sleep 1
screenshot connecting
read -r CONTENT_X CONTENT_Y < <(content_origin "$ARTIFACTS/connecting.png")
note "editor content at $CONTENT_X,$CONTENT_Y"
for field in $VALUE_FIELDS; do
  in_view "$field" || continue
  under_wait_dialog "$field" && continue
  if has_text "$ARTIFACTS/connecting.png" "$field"; then fail "$field shows a value before the servo was read"; fi
done

wait_for_log "$KESTREL_LOG" 'PresentLoad=' 60 || fail "the read chain did not end"
sleep 1
screenshot connected
read -r CONTENT_X CONTENT_Y < <(content_origin "$ARTIFACTS/connected.png")
shown=0
for field in $VALUE_FIELDS; do
  in_view "$field" || continue
  has_text "$ARTIFACTS/connected.png" "$field" || fail "$field shows no value on Wayland"
  shown=$((shown + 1))
done
[ "$shown" -ge 8 ] || fail "only $shown value fields are in view"
sleep 2
kill -0 "$KESTREL_PID" 2>/dev/null || fail "kestrel is gone"
note "the $shown value fields in view show the servo's values"
