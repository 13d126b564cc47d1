#!/usr/bin/env bash
# Builds what the Windows program links (a static Qt, libcurl with Schannel, pugixml) with mingw-w64, from
# Debian's own source packages, once: the result is kept in the user's cache folder under a key made of the
# source versions and the options below, and reused while its stamp is there.
# Prints the prefix on its last line. Needs root (or sudo) the first time, for apt.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# The options of this build, named by hand: give them a new name whenever a change to this script or to
# cmake/mingw-w64-posix.cmake changes what is built, so that the cache is made anew. Edits that change nothing
# built (comments, messages, apt handling) keep the name and so the cache.
opts=static-schannel-nojpeg-v3

# apt-get update takes the package lists' lock, which another apt (a second test run, the system's timer) may
# hold for a while; DPkg::Lock::Timeout only waits for dpkg's lock, so the update is tried again.
apt_update() {
    local try
    for try in $(seq 1 60); do
        if $sudo apt-get -o DPkg::Lock::Timeout=600 update -q >&2; then
            return 0
        fi
        echo "apt-get update failed (try $try of 60; another apt may hold the lists' lock), trying again in 10 s" >&2
        sleep 10
    done
    return 1
}

need=(g++-mingw-w64-x86-64-posix qt6-base-dev-tools cmake ninja-build dpkg-dev xz-utils)
missing=()
for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    apt_update
    $sudo apt-get -o DPkg::Lock::Timeout=600 install -yq --no-install-recommends "${missing[@]}" >&2
fi

# The key: source versions as this machine's archive gives them, and the options named above.
versions_known() { apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Version:'; }
if ! versions_known; then
    # apt-get source needs a deb-src entry for the same archive as the system's deb entry; no other host.
    src=/etc/apt/sources.list.d/debian.sources
    if [ -f "$src" ]; then
        sed 's/^Types: deb$/Types: deb-src/' "$src" | $sudo tee /etc/apt/sources.list.d/hostrune-deb-src.sources >/dev/null
    else
        grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $sudo tee /etc/apt/sources.list.d/hostrune-deb-src.list >/dev/null
    fi
    apt_update
fi
srcver() { apt-cache showsrc "$1" | awk '/^Version:/ {print $2}' | sort -V | tail -n 1; }
qt_ver=$(srcver qt6-base)
curl_ver=$(srcver curl)
pugi_ver=$(srcver pugixml)
key="qt${qt_ver}_curl${curl_ver}_pugixml${pugi_ver}_${opts}"
key=${key//[^A-Za-z0-9._-]/_}
cache=${HOSTRUNE_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/hostrune/windows-deps}
prefix="$cache/$key"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

# A second run started meanwhile (another checkout's tests) waits for this one and then takes its result.
mkdir -p "$cache"
exec 9>"$cache/.lock-$key"
if ! flock -n 9; then
    echo "Waiting for another build of the Windows dependencies into $prefix" >&2
    flock 9
fi
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

echo "Building the Windows dependencies into $prefix (tens of minutes the first time)" >&2
work="$cache/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
cd "$work"
apt-get source -q "qt6-base=$qt_ver" "curl=$curl_ver" "pugixml=$pugi_ver" >&2
toolchain="$here/cmake/mingw-w64-posix.cmake"
jobs=$(nproc)

# pugixml: the small one first, so a broken tool chain shows at once.
pugi_src=$(find . -maxdepth 1 -type d -name 'pugixml-*' | head -n 1)
cmake -S "$pugi_src" -B build-pugixml -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >&2
cmake --build build-pugixml -j "$jobs" >&2
cmake --install build-pugixml >&2

# libcurl: HTTP only, TLS by Schannel (the system's own), no other libraries.
curl_src=$(find . -maxdepth 1 -type d -name 'curl-*' | head -n 1)
cmake -S "$curl_src" -B build-curl -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DHTTP_ONLY=ON \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF \
    -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DCURL_DISABLE_LDAP=ON \
    -DENABLE_UNIX_SOCKETS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >&2
cmake --build build-curl -j "$jobs" >&2
cmake --install build-curl >&2

# Qt: Core, Gui, Widgets, Network, Test, the Windows and offscreen platform plugins, with the bundled
# third-party code. The "+dfsg" source has no wintab (so no tablet events); OpenGL off needs dynamicgl off. Nothing
# the program does not use: no JPEG (its images are PNG and ICO). Direct2D stays: with it off, Qt 6.4's Windows
# platform plugin still asks for the DirectWrite font database and the program does not link.
qt_src=$(find . -maxdepth 1 -type d -name 'qt6-base-*' -o -maxdepth 1 -type d -name 'qtbase-*' | head -n 1)
cmake -S "$qt_src" -B build-qt -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_tabletevent=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_sql=OFF -DFEATURE_icu=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_xml=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_jpeg=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix/qt" >&2
cmake --build build-qt -j "$jobs" >&2
cmake --install build-qt >&2

# The licence texts the download must carry.
mkdir -p "$prefix/licenses/qt" "$prefix/licenses/curl" "$prefix/licenses/pugixml"
cp "$qt_src"/LICENSES/* "$prefix/licenses/qt/" 2>/dev/null || true
[ -f "$qt_src/debian/copyright" ] && cp "$qt_src/debian/copyright" "$prefix/licenses/qt/debian-copyright"
cp "$curl_src/COPYING" "$prefix/licenses/curl/COPYING"
pugi_lic=$(find "$pugi_src" -maxdepth 1 -iname 'LICENSE*' | head -n 1)
[ -n "$pugi_lic" ] && cp "$pugi_lic" "$prefix/licenses/pugixml/LICENSE.md"
printf 'qt6-base %s\ncurl %s\npugixml %s\n' "$qt_ver" "$curl_ver" "$pugi_ver" > "$prefix/VERSIONS"

cd /
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
