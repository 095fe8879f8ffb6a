#!/usr/bin/env bash
# on_weston.sh WIDTHxHEIGHT ARTIFACTS PROGRAM [ARGS...]: runs PROGRAM on Qt's Wayland
# platform under weston's headless back end with a screen of that size (its desktop
# shell keeps a panel at the top), with its own runtime, settings and data folders.
# It skips (77) when weston or Qt's Wayland plugin is missing.
set -euo pipefail
size=$1 artifacts=$2
shift 2
source "$(cd "$(dirname "$0")/../.." && pwd)/scripts/weston_session.sh"

missing=$(wayland_tools_missing)
if [ -n "$missing" ]; then
  echo "SKIP: missing" $missing "(./test installs weston and qt6-wayland)"
  exit 77
fi

session=$(mktemp -d /tmp/kestrel-weston.XXXXXX)
cleanup() {
  stop_weston
  wait "${WESTON_PID:-}" 2>/dev/null || true
  rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

rm -rf "$artifacts"
mkdir -p "$artifacts"
export XDG_RUNTIME_DIR="$session/runtime" XDG_CONFIG_HOME="$session/config" XDG_DATA_HOME="$session/data"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$session/no-session-bus" QT_QPA_PLATFORM=wayland
unset DISPLAY SESSION_MANAGER
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
start_weston "$size" "$artifacts/weston.log"
"$@"
