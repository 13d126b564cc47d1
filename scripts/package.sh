#!/usr/bin/env bash
# Builds Hostrune's Debian package: a build in build-package/ (or $BUILD_DIR) with Debian's own compiler and
# linker flags, then CPack, then lintian over the result. Prints the path of the .deb last.
#   bash scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh package
build=${BUILD_DIR:-build-package}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}

if [ ! -f "$build/CMakeCache.txt" ]; then
    # Debian's hardening (fortified functions, stack protector, read-only relocations, immediate binding); the
    # prefix map keeps the checkout's path out of the programs.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
        -DHOSTRUNE_TESTS=OFF -DHOSTRUNE_BENCH=OFF -DHOSTRUNE_SCRIPT_HOOKS=OFF >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"

out=$(realpath "$build")/packages
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(ls "$out"/hostrune_*.deb)

# Errors fail the build of the package; the warnings kept are listed in the README.
lintian --fail-on error --display-info "$deb" || { echo "lintian found errors in $deb" >&2; exit 1; }
echo "$deb"
