# Installs the Debian packages a script needs, or says how to.
# Usage: need_packages pkg...   (sourced by scripts/run and scripts/test)
need_packages() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages; run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    # An install straight away works when the package lists are fresh; otherwise update first.
    apt-get install -y -qq "${missing[@]}" >/dev/null 2>&1 ||
        { apt-get update -qq && apt-get install -y -qq "${missing[@]}"; } || {
        echo "Could not install: ${missing[*]}" >&2
        exit 1
    }
}

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libcurl4-openssl-dev qt6-base-dev libcpp-httplib-dev libxcb1-dev librsvg2-bin)
TEST_PACKAGES=(libgtest-dev zlib1g-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool x11-utils clang libclang-rt-14-dev)
# The quote service's live source parses JSON; its tests make a certificate.
BUILD_PACKAGES+=(nlohmann-json3-dev)
TEST_PACKAGES+=(openssl)
# The desktop view starts fontconfig early, beside Qt's own start.
BUILD_PACKAGES+=(libfontconfig-dev)
# The desktop view probes a Wayland compositor as Qt will connect to it; its
# tests and the start benchmark run the program natively under weston's
# headless backend, which needs Qt's Wayland platform plugins.
BUILD_PACKAGES+=(libwayland-dev qt6-wayland)
TEST_PACKAGES+=(weston)
# The terminal view (the wide-character ncurses), and tmux for its end-to-end test.
BUILD_PACKAGES+=(libncurses-dev)
TEST_PACKAGES+=(tmux)
# The quote service takes the socket systemd hands it; its tests start it
# the way systemd does (systemd-socket-activate).
BUILD_PACKAGES+=(libsystemd-dev)
TEST_PACKAGES+=(systemd)
# The .deb (scripts/package) and the checkers of the installed files.
PACKAGE_PACKAGES=(dpkg-dev file lintian desktop-file-utils appstream man-db groff mandoc systemd)
