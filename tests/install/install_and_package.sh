#!/usr/bin/env bash
# install_and_package.sh BUILD_DIR VERSION SOURCE_DIR
# Installs the build into a temporary prefix and checks what a user gets: the
# programs run from the prefix and find their resources there, the desktop entry,
# the metainfo (with no warning, its screenshots in docs/) and the udev rules are
# valid, and the .deb holds every installed file and leaves lintian nothing to fix.
set -euo pipefail
build="$1" version="$2" source="$3"
work="$(mktemp -d /tmp/kestrel-install-test.XXXXXX)"
kestrel_pid=""
cleanup() {
  [ -n "$kestrel_pid" ] && kill "$kestrel_pid" 2>/dev/null && wait "$kestrel_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
# Kept now: cpack, below, writes its own over it.
manifest="$work/install_manifest.txt"
cp "$build/install_manifest.txt" "$manifest"

note "the installed programs answer --version"
[ "$("$prefix/bin/kestrel" --version)" = "kestrel $version" ] || fail "kestrel --version: $("$prefix/bin/kestrel" --version)"
[ "$("$prefix/bin/kestrel-sim" --version)" = "kestrel-sim $version" ] || fail "kestrel-sim --version"
[ "$("$prefix/bin/kestrel-cli" --version)" = "kestrel-cli $version" ] || fail "kestrel-cli --version"

note "the installed kestrel starts its simulator and finds its resources in the prefix"
runtime="$work/runtime"
mkdir -m 700 "$runtime"
log="$work/kestrel.log"
(
  unset KESTREL_RESOURCE_DIR KESTREL_PORT_DIR
  export XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$work/config" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
  cd "$work"
  exec "$prefix/bin/kestrel" --simulate --lang en >"$log" 2>&1
) &
kestrel_pid=$!
for _ in $(seq 1 100); do
  grep -q 'Find Serial port usb-kestrel-sim' "$log" 2>/dev/null && break
  sleep 0.1
done
grep -q "Resources from $prefix/share/kestrel\$" "$log" || { cat "$log"; fail "resources not taken from the prefix"; }
grep -q 'Find Serial port usb-kestrel-sim' "$log" || { cat "$log"; fail "the simulator's port was not found"; }
grep -q 'Strings file .* cannot be read' "$log" && { cat "$log"; fail "strings table missing"; }
kill "$kestrel_pid"; wait "$kestrel_pid" 2>/dev/null || true; kestrel_pid=""

note "the installed kestrel-cli talks to the installed simulator and says what the window says"
"$prefix/bin/kestrel-sim" --servos 0 --link "$work/usb-cli-sim" 2>/dev/null &
sim_pid=$!
for _ in $(seq 1 100); do [ -e "$work/usb-cli-sim" ] && break; sleep 0.05; done
status=0
(unset KESTREL_RESOURCE_DIR; LANG=C.UTF-8 "$prefix/bin/kestrel-cli" --port "$work/usb-cli-sim" detect) \
  >"$work/cli.out" 2>"$work/cli.err" || status=$?
kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true
[ "$status" = 4 ] || { cat "$work/cli.err"; fail "kestrel-cli detect with no servo exited with $status"; }
grep -q 'No servo answered' "$work/cli.err" || { cat "$work/cli.err"; fail "kestrel-cli without its strings table"; }

note "desktop entry, metainfo, icons, man pages"
desktop="$prefix/share/applications/org.kestrel.Kestrel.desktop"
metainfo="$prefix/share/metainfo/org.kestrel.Kestrel.metainfo.xml"
for file in "$desktop" "$metainfo" "$prefix/share/man/man1/kestrel.1.gz" "$prefix/share/man/man1/kestrel-sim.1.gz" \
            "$prefix/share/man/man1/kestrel-cli.1.gz" \
            "$prefix/share/icons/hicolor/scalable/apps/org.kestrel.Kestrel.svg"; do
  [ -f "$file" ] || fail "not installed: $file"
done
for size in 48 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/org.kestrel.Kestrel.png"
  [ -f "$png" ] || fail "not installed: $png"
  # The PNG header's width and height (big-endian, bytes 16 to 23).
  dims="$(od -An -tu4 --endian=big -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')"
  [ "$dims" = "$size $size" ] || fail "$png is not ${size}x${size} ($dims)"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
  note "desktop-file-validate not installed: skipped"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.out" 2>&1 || { cat "$work/appstream.out"; fail "appstreamcli validate"; }
  grep -E '^[EW]: ' "$work/appstream.out" && fail "appstreamcli validate warns"
else
  note "appstreamcli not installed: skipped"
fi
# Screenshots are the repository's docs/ images as the project's site publishes them
# (https://kestrel.org/docs/NAME): each one named must be there.
images="$(grep -o '<image>[^<]*</image>' "$metainfo" | sed 's|</\?image>||g')"
[ -n "$images" ] || fail "the metainfo shows no screenshot"
for url in $images; do
  name="${url#https://kestrel.org/docs/}"
  [ "$name" != "$url" ] && [ "${name#*/}" = "$name" ] || fail "screenshot outside the published docs/: $url"
  file "$source/docs/$name" | grep -q 'PNG image data' || fail "screenshot $url: no PNG docs/$name in the repository"
done
grep -q '<binary>kestrel-cli</binary>' "$metainfo" || fail "the metainfo does not provide kestrel-cli"
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$prefix/share/man/man1/kestrel.1.gz" 2>"$work/man.err" | grep -q -- '--port-dir' || fail "man page"
  [ -s "$work/man.err" ] && { cat "$work/man.err"; fail "man page warnings"; }
  MANWIDTH=80 man -l "$prefix/share/man/man1/kestrel-cli.1.gz" 2>"$work/man.err" | grep -q -- 'set-id' || fail "kestrel-cli man page"
  [ -s "$work/man.err" ] && { cat "$work/man.err"; fail "kestrel-cli man page warnings"; }
fi

note "udev rules (what they do is the test install.udev_rules)"
rules="$prefix/lib/udev/rules.d/70-kestrel-serial.rules"
cmp "$source/resources/udev/70-kestrel-serial.rules" "$rules" || fail "udev rules not installed as they are"

note "the .deb holds every installed file"
if command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
  deb="$(ls "$work/package"/kestrel_"$version"_*.deb)"
  dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends without the Qt libraries: $(dpkg-deb -f "$deb" Depends)"
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort >"$work/deb.list"
  sed "s|^$prefix/||" "$manifest" | sort >"$work/installed.list"
  diff -u "$work/installed.list" "$work/deb.list" || fail "the .deb and the install differ"
  grep -q '\.qrc$' "$work/deb.list" && fail "a build file is installed: $(grep '\.qrc$' "$work/deb.list")"
  dpkg-deb -f "$deb" Suggests | grep -qi modemmanager && fail "the package suggests ModemManager, which it keeps away"
  dpkg-deb -f "$deb" Recommends | grep -q 'qt6-translations-l10n' ||
    fail "Recommends without Qt's translations, which Qt's own dialogs need in the chosen language"
  dpkg-deb --ctrl-tarfile "$deb" | tar -t >"$work/control.list"
  grep -q '^\./postrm$' "$work/control.list" || fail "no postrm to let udev forget the rules"
  if command -v lintian >/dev/null; then
    note "lintian -EIL +pedantic: no error, no warning"
    status=0
    lintian -EIL +pedantic --tag-display-limit 0 --fail-on error,warning "$deb" >"$work/lintian.out" 2>&1 || status=$?
    cat "$work/lintian.out"
    [ "$status" = 0 ] && ! grep -qE '^[EW]: ' "$work/lintian.out" || fail "lintian: errors or warnings (exit $status)"
  else
    fail "lintian is missing (./test installs it)"
  fi
else
  note "dpkg-deb or dpkg-shlibdeps not installed: package not built"
fi
echo "PASS"
