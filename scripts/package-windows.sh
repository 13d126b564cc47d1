#!/usr/bin/env bash
# Makes the Windows download: build-windows/hostrune-<version>-windows-x64.zip, holding hostrune.exe (one static
# program for 64-bit Windows 10 and 11, icon and version information built in), a read-me for Windows users and the
# licence texts of what is built into the program (Qt, libcurl, pugixml, the mingw-w64 runtime). Prints the zip's path
# on its last line. The first run builds the libraries (scripts/windows-deps.sh, tens of minutes); later runs take
# them from the user's cache folder.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$(pwd)
bash scripts/setup.sh run >&2
deps=$(bash scripts/windows-deps.sh | tail -n 1)
build=${BUILD_DIR:-build-windows}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$source}

# The same cross build as the tests' (cmake/WindowsProgram.cmake), without the script hooks and the tests.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release --log-level=WARNING \
    -DCMAKE_TOOLCHAIN_FILE="$deps/qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$source/cmake/mingw-w64-posix.cmake" \
    -DQT_ADDITIONAL_PACKAGES_PREFIX_PATH="$deps" \
    -DHOSTRUNE_TESTS=OFF -DHOSTRUNE_BENCH=OFF -DHOSTRUNE_SCRIPT_HOOKS=OFF -DHOSTRUNE_WINDOWS_TEST_PROGRAMS=OFF >&2
cmake --build "$build" --parallel "$(nproc)" --target hostrune >&2

version=$(sed -n 's/^project(Hostrune VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=hostrune-$version-windows-x64
stage="$build/$name"
rm -rf "$stage" "$build/$name.zip"
mkdir -p "$stage/licenses"
x86_64-w64-mingw32-strip -o "$stage/hostrune.exe" "$build/bin/hostrune.exe"
# Text files with Windows line ends, so that Notepad shows them as they are meant.
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
crlf src/app/windows/README-Windows.txt "$stage/README.txt"
crlf dist/copyright "$stage/licenses/Hostrune.txt"
for part in qt curl pugixml; do
    mkdir -p "$stage/licenses/$part"
    for file in "$deps/licenses/$part"/*; do
        base=$(basename "$file"); crlf "$file" "$stage/licenses/$part/${base%.*}.txt"
    done
done
mkdir -p "$stage/licenses/mingw-w64"
crlf /usr/share/doc/mingw-w64-common/copyright "$stage/licenses/mingw-w64/copyright.txt"
crlf /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/mingw-w64/gcc-runtime-copyright.txt"
crlf "$deps/VERSIONS" "$stage/licenses/source-versions.txt"

(cd "$build" && cmake -E tar cf "$name.zip" --format=zip "$name")
case $build in
/*) echo "$build/$name.zip" ;;
*) echo "$source/$build/$name.zip" ;;
esac
