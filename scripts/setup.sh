#!/usr/bin/env bash
# Installs the Debian packages Hostrune needs. "run" for building and starting the program, "package" for that
# plus what builds and checks the Debian package, "test" for both plus everything the tests use (screens, a real
# RDP server on loopback, the mingw-w64 cross compiler and Wine for the Windows platform tests).
# Does nothing when every package is already there.
set -euo pipefail
what=${1:-run}

run_packages=(cmake ninja-build g++ pkg-config ccache qt6-base-dev qt6-base-dev-tools libpugixml-dev
    libcurl4-openssl-dev libsodium-dev libgl-dev fonts-wqy-microhei qt6-translations-l10n qt6-l10n-tools
    freerdp2-x11 tigervnc-standalone-server librsvg2-bin)
package_packages=(dpkg-dev file lintian desktop-file-utils appstream)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils trayer imagemagick
    freerdp2-shadow-x11 winpr-utils openssl iproute2 procps passwd openbox tinyproxy iptables
    g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix wine wine64 xdotool man-db python3)

packages=("${run_packages[@]}")
[ "$what" = package ] && packages+=("${package_packages[@]}")
[ "$what" = test ] && packages+=("${package_packages[@]}" "${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -q
$sudo apt-get -o DPkg::Lock::Timeout=600 install -yq --no-install-recommends "${missing[@]}"
