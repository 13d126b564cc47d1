#!/usr/bin/env bash
# Installs what the tests need, builds everything (the Linux program and hostrune.exe for Windows) and runs every
# test (unit, widget, end-to-end, and the Windows ones under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
# The Windows program's dependencies: built once (tens of minutes), then taken from the user's cache folder.
windows_deps=$(bash scripts/windows-deps.sh | tail -n 1)
bash scripts/build.sh -DHOSTRUNE_WINDOWS_DEPS="$windows_deps"
cd "${BUILD_DIR:-build}"
ctest --output-on-failure --timeout 900
