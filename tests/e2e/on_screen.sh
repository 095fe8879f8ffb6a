#!/usr/bin/env bash
# on_screen.sh xvfb|weston WIDTHxHEIGHT PANEL ARTIFACTS PROGRAM [ARGS...]: runs PROGRAM
# on a private screen of that size, with its own runtime, settings and data folders,
# and KESTREL_SCREENSHOTS=ARTIFACTS.
# - xvfb: an Xvfb screen whose free area leaves PANEL pixels at the bottom for a
#   desktop's panel and a window's title bar (the work area a desktop announces, as
#   _NET_WORKAREA on the root window, which Qt takes as the screen's available
#   geometry);
# - weston: Qt's Wayland platform on weston's headless back end, whose desktop shell
#   keeps its own panel (PANEL is not used).
# It skips (77) when what the screen needs is missing.
set -euo pipefail
kind=$1 size=$2 panel=$3 artifacts=$4
shift 4
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/x11_session.sh"
source "$root/scripts/weston_session.sh"

case "$kind" in
  xvfb) missing=$(for tool in Xvfb xprop xdpyinfo; do command -v "$tool" >/dev/null 2>&1 || echo "$tool"; done) ;;
  weston) missing=$(wayland_tools_missing) ;;
  *) echo "on_screen.sh: xvfb or weston, not '$kind'" >&2; exit 2 ;;
esac
if [ -n "$missing" ]; then
  echo "SKIP: missing" $missing "(./test installs xvfb, x11-utils, weston and qt6-wayland)"
  exit 77
fi

session=$(mktemp -d /tmp/kestrel-screen.XXXXXX)
cleanup() {
  stop_xvfb
  stop_weston
  wait 2>/dev/null || true
  rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

rm -rf "$artifacts"
mkdir -p "$artifacts"
export KESTREL_SCREENSHOTS="$artifacts"
use_private_session "$session"
if [ "$kind" = xvfb ]; then
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb
  start_xvfb "$size"
  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0,0,${size%x*},$((${size#*x} - panel))"
else
  unset DISPLAY
  export QT_QPA_PLATFORM=wayland
  start_weston "$size" "$artifacts/weston.log"
fi

status=0
"$@" || status=$?
echo "screenshots in $artifacts:"
find "$artifacts" -name '*.png' | sort | sed 's|^|  |'
exit "$status"
