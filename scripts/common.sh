# Shared by ./test and ./run: install what is missing, configure and build.
# Source it; it defines functions only.

KESTREL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Debian packages the build, the tests and the application need.
KESTREL_PACKAGES=(
  cmake ninja-build g++ pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-charts-dev libqt6opengl6-dev qt6-qpa-plugins libgl-dev
  libfmt-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev xvfb xauth xdotool x11-utils imagemagick xclip fonts-dejavu-core
  # the Wayland end-to-end test: weston's headless back end and Qt's Wayland plugin
  weston qt6-wayland
  fonts-wqy-microhei
  # Qt's own dialogs in the chosen language
  qt6-translations-l10n
  dbus-daemon dbus-bin socat
  dpkg-dev file desktop-file-utils appstream lintian
  # udevadm test, and the seat rules (systemd's) that turn the uaccess tag into access
  udev systemd
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

ensure_packages() {
  local missing=()
  for pkg in "${KESTREL_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure_tree DIR [cmake options...]: configure (once; later runs only refresh).
configure_tree() {
  local dir="$1"; shift
  cmake -S "$KESTREL_ROOT" -B "$KESTREL_ROOT/$dir" -G Ninja "$@" >/dev/null
}

# build_tree DIR [cmake options...]: configure and build everything.
build_tree() {
  configure_tree "$@"
  cmake --build "$KESTREL_ROOT/$1" --parallel "$(nproc)"
}

build_app() {
  local werror=OFF
  [ -n "${CI:-}" ] && werror=ON
  build_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_WERROR="$werror"
}
