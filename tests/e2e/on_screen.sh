#!/usr/bin/env bash
# on_screen.sh WIDTHxHEIGHT PANEL ARTIFACTS PROGRAM [ARGS...]: runs PROGRAM on a private
# Xvfb screen of that size whose free area leaves PANEL pixels at the bottom for a
# desktop's panel and a window's title bar (the work area a desktop announces, as
# _NET_WORKAREA on the root window, which Qt takes as the screen's available
# geometry). PROGRAM gets KESTREL_SCREENSHOTS=ARTIFACTS and its own runtime, settings
# and data folders; it skips (77) when Xvfb or xprop is missing.
set -euo pipefail
size=$1 panel=$2 artifacts=$3
shift 3
source "$(cd "$(dirname "$0")/../.." && pwd)/scripts/x11_session.sh"

for tool in Xvfb xprop xdpyinfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is missing (./test installs xvfb and x11-utils)"
    exit 77
  fi
done

session=$(mktemp -d /tmp/kestrel-screen.XXXXXX)
cleanup() {
  stop_xvfb
  wait "${XVFB_PID:-}" 2>/dev/null || true
  rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

start_xvfb "$size"
width=${size%x*} height=${size#*x}
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0,0,$width,$((height - panel))"

rm -rf "$artifacts"
mkdir -p "$artifacts"
export KESTREL_SCREENSHOTS="$artifacts"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$session/runtime" XDG_CONFIG_HOME="$session/config" XDG_DATA_HOME="$session/data"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$session/no-session-bus"
unset WAYLAND_DISPLAY SESSION_MANAGER
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
status=0
"$@" || status=$?
echo "screenshots in $artifacts:"
find "$artifacts" -name '*.png' | sort | sed 's|^|  |'
exit "$status"
