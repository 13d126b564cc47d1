#!/usr/bin/env bash
# Configures and builds Hostrune into build/ (or the folder given as $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
# Paths relative to the checkout in the compiler cache, so other checkouts of the project share its hits.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
# Configure shows its warnings and errors; only its status lines are left out (--log-level=STATUS brings them back).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} --log-level=WARNING "$@"
cmake --build "$build" --parallel "$(nproc)"
