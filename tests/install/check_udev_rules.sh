#!/usr/bin/env bash
# check_udev_rules.sh RULES_FILE: what the rules do to serial devices, not only how
# they read. udev runs the rules over tty devices in a made-up sysfs tree:
#   - a tty on a USB serial bridge that the rules list must get ID_MM_DEVICE_IGNORE=1
#     (ModemManager keeps away) and the uaccess tag, and the system's seat rules
#     (73-seat-late.rules) must then grant the desktop user access (RUN uaccess);
#   - a tty on another USB device, and a tty with no USB parent, must get neither.
#
# How: `udevadm test` runs the rules for one device path under /sys without a udev
# daemon and prints the properties and tags it ends with. It runs in a private mount
# namespace where the made-up tree is bound over /sys, an empty tmpfs lies over /dev
# and /run (udevadm test writes /dev/char links and its database there) and the rules
# folders hold only the rules under test and the seat rules: nothing of the machine is
# read or changed. SYSTEMD_DEVICE_VERIFY_SYSFS=0 lets udev take a tree that is not a
# real sysfs mount (the switch systemd's own rule tests use). As root the namespace is
# a plain one; otherwise a user namespace maps the caller to root inside it.
set -euo pipefail
rules="$(realpath "$1")"
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v udevadm >/dev/null || fail "udevadm is missing (Debian's udev package; ./test installs it)"
seat_rules=/usr/lib/udev/rules.d/73-seat-late.rules
[ -f "$seat_rules" ] || fail "$seat_rules is missing (Debian's udev package)"

work="$(mktemp -d /tmp/kestrel-udev-test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
sys="$work/sys"
mkdir -p "$sys/bus/usb" "$sys/class/tty" "$work/rules"
cp "$rules" "$seat_rules" "$work/rules/"

# link_subsystem DIR SUBSYSTEM: DIR's "subsystem" link, as the kernel makes it.
link_subsystem() {
  local dir="$1" target="$2" rel
  rel="$(realpath --relative-to="$dir" "$sys/$target")"
  ln -s "$rel" "$dir/subsystem"
}

# tty_node DIR NAME MINOR: a tty device under DIR; prints its device path.
tty_node() {
  local dir="$1/$2/tty/$2"
  mkdir -p "$dir"
  printf 'MAJOR=188\nMINOR=%s\nDEVNAME=%s\n' "$3" "$2" >"$dir/uevent"
  echo "188:$3" >"$dir/dev"
  link_subsystem "$dir" class/tty
  echo "${dir#"$sys"}"
}

# usb_tty PORT VENDOR PRODUCT TTY MINOR: a USB device with one interface and a tty
# behind it (a USB serial bridge as the kernel shows it); prints the tty's path.
usb_tty() {
  local device="$sys/devices/pci0000:00/0000:00:14.0/usb1/$1" interface
  interface="$device/$1:1.0"
  mkdir -p "$interface"
  echo "$2" >"$device/idVendor"
  echo "$3" >"$device/idProduct"
  printf 'DEVTYPE=usb_device\n' >"$device/uevent"
  printf 'DEVTYPE=usb_interface\n' >"$interface/uevent"
  link_subsystem "$device" bus/usb
  link_subsystem "$interface" bus/usb
  tty_node "$interface" "$4" "$5"
}

# A table of devices: the device path, then "set" or "unset" for both effects.
cases=(
  "$(usb_tty 1-1 0403 6001 ttyUSB0 0) set"     # FTDI FT232R
  "$(usb_tty 1-2 10c4 ea60 ttyUSB1 1) set"     # Silicon Labs CP2102
  "$(usb_tty 1-3 1a86 7523 ttyUSB2 2) set"     # WCH CH340
  "$(usb_tty 1-4 067b 2303 ttyUSB3 3) set"     # Prolific PL2303
  "$(usb_tty 1-5 2341 0043 ttyACM0 4) unset"   # a USB device the rules do not list
  "$(mkdir -p "$sys/devices/platform/serial8250"; tty_node "$sys/devices/platform/serial8250" ttyS0 64) unset"
)

# The commands run inside the namespace: the mounts, then one udevadm test per device.
cat >"$work/inside.sh" <<EOF
set -e
mount --bind "$sys" /sys
mount -t tmpfs kestrel-udev-dev /dev
mount -t tmpfs kestrel-udev-run /run
mount --bind "$work/rules" /usr/lib/udev/rules.d
[ -d /etc/udev/rules.d ] && mount -t tmpfs kestrel-udev-etc /etc/udev/rules.d
for devpath in "\$@"; do
  echo "--- kestrel device \$devpath"
  SYSTEMD_DEVICE_VERIFY_SYSFS=0 udevadm test --action=add "\$devpath" 2>&1
done
EOF
namespace=(unshare --mount --propagation private)
[ "$(id -u)" -eq 0 ] || namespace=(unshare --user --map-root-user --mount --propagation private)
devpaths=()
for entry in "${cases[@]}"; do devpaths+=("${entry% *}"); done
"${namespace[@]}" bash "$work/inside.sh" "${devpaths[@]}" >"$work/out" 2>&1 ||
  { cat "$work/out"; fail "udevadm test in a private mount namespace (${namespace[*]})"; }

# section DEVPATH: the output of that device's run.
section() { awk -v want="--- kestrel device $1" '$0 == want { on = 1; next } /^--- kestrel device / { on = 0 } on' "$work/out"; }

bad=0
for entry in "${cases[@]}"; do
  devpath="${entry% *}" want="${entry##* }"
  out="$(section "$devpath")"
  grep -q '^ACTION=add$' <<<"$out" || { echo "$out"; fail "udevadm test did not run the rules for $devpath"; }
  ignore=unset tag=unset access=unset
  grep -q '^ID_MM_DEVICE_IGNORE=1$' <<<"$out" && ignore=set
  grep -Eq '^TAGS=.*:uaccess:' <<<"$out" && tag=set
  grep -q "^run: 'uaccess'$" <<<"$out" && access=set
  if [ "$ignore $tag $access" != "$want $want $want" ]; then
    echo "$devpath: ID_MM_DEVICE_IGNORE $ignore, uaccess tag $tag, uaccess run $access; expected all $want"
    bad=1
  fi
done
[ "$bad" -eq 0 ] || { cat "$work/out"; fail "the udev rules do not do what they promise"; }
echo "PASS: ${#cases[@]} devices"
