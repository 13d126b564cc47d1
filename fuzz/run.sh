#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) into build-fuzz/ and runs each for $1 seconds
# (default 120). Execution counts and any crash are in build-fuzz/fuzz_<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
build=${BUILD_DIR:-build-fuzz}
if ! command -v clang++ >/dev/null; then
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -yq --no-install-recommends clang libclang-rt-14-dev
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DHOSTRUNE_FUZZ=ON -DHOSTRUNE_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel 2
mkdir -p "$build/corpus/cipher" "$build/corpus/remotedb" "$build/corpus/remotedb_xml" "$build/corpus/import"
run() {
    local target=$1; shift
    "$build/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=5 -print_final_stats=1 "$@" \
        >"$build/$target.log" 2>&1
    echo "$target: $(grep -m1 'stat::number_of_executed_units' "$build/$target.log" | awk '{print $2}') runs," \
        "peak $(grep -m1 'stat::peak_rss_mb' "$build/$target.log" | awk '{print $2}') MB"
}
run fuzz_cipher "$build/corpus/cipher"
run fuzz_remotedb "$build/corpus/remotedb" tests/data
run fuzz_remotedb_xml -max_len=8192 "$build/corpus/remotedb_xml" fuzz/corpus/remotedb_xml
run fuzz_import -max_len=4096 "$build/corpus/import"
