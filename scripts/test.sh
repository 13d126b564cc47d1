#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test (unit, widget, end-to-end, and the Windows
# program under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
# What the Windows program links (static Qt, libcurl, pugixml for mingw-w64): built from Debian's sources the
# first time (tens of minutes), then taken from the user's cache folder. Its last line names the folder.
windows_deps=$(bash scripts/windows-deps.sh | tail -n 1)
bash scripts/build.sh -DHOSTRUNE_WINDOWS_DEPS="$windows_deps"
cd "${BUILD_DIR:-build}"
ctest --output-on-failure --timeout 900
