#!/usr/bin/env bash
# Whole-program start-up benchmark under an Xvfb of its own: time from process start to the main window shown,
# paired run by run with a bare Qt window (bench/bare_window.cpp) in the same X session, and the resident memory
# once shown, with a Remote.db of 1,000 and of 10,000 loopback hosts.
#   bench/startup.sh [runs]          (default 7 runs per size; BUILD_DIR defaults to build-bench, a release build)
# It runs hostrune-scripted, the program with the hook that reports when the window is shown.
# Goals: 1,000 hosts within 1.1x the bare window, 10,000 hosts within 1.3x (ratio of the medians). Beside them the
# processor time each spent until then: on a busy machine the wall time is mostly waiting for a core.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
build=${BUILD_DIR:-build-bench}

if [ "${HOSTRUNE_BENCH_INNER:-}" != 1 ]; then
    # A build folder made elsewhere (with its tests) is used as it is.
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOSTRUNE_TESTS=OFF -DHOSTRUNE_SCRIPT_HOOKS=ON \
            >/dev/null
    fi
    cmake --build "$build" -j2 --target hostrune-scripted bench_sample_remotedb bare_window >/dev/null
    # The X server picks a free display itself and tells it on a pipe.
    exec 3< <(Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>&1 2>/dev/null)
    xvfb_pid=$!
    read -r -t 20 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }
    trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
    DISPLAY=":$display" HOSTRUNE_BENCH_INNER=1 BUILD_DIR="$build" bash "$0" "$runs"
    exit
fi

# Inside the X session: a tray so the icon is real, then the runs.
tray_pid=""
if command -v trayer >/dev/null; then
    trayer --edge bottom --align right --widthtype pixel --width 200 --height 24 >/dev/null 2>&1 &
    tray_pid=$!
    sleep 0.5
fi
scratch=$(mktemp -d)
cleanup() {
    [ -n "$tray_pid" ] && kill "$tray_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# Starts a program that prints "shown <ms> <processor ms>", waits for that line, and prints the milliseconds it
# took, the resident kB then and the processor milliseconds. Ended from outside on purpose.
time_shown() {
    local out=$1
    shift
    local start pid shown rss cpu
    start=$(date +%s%3N)
    "$@" >"$out" 2>/dev/null &
    pid=$!
    for ((w = 0; w < 1500; w++)); do
        grep -q '^shown ' "$out" 2>/dev/null && break
        sleep 0.01
    done
    shown=$(awk '/^shown /{ print $2; exit }' "$out")
    cpu=$(awk '/^shown /{ print int($3 + 0.5); exit }' "$out")
    if [ -z "$shown" ]; then
        kill -9 "$pid" 2>/dev/null || true
        return 1
    fi
    sleep 0.3
    rss=$(awk '/^VmRSS:/{ print $2 }' "/proc/$pid/status")
    # SIGKILL: an ordinary end would save, and every run must read the same file.
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$((shown - start)) $rss $cpu"
}

for count in 1000 10000; do
    dir="$scratch/hosts-$count"
    mkdir -p "$dir"
    # The program keeps Remote.db beside itself, so each size gets its own copy of the program.
    cp "$build/bin/hostrune-scripted" "$dir/hostrune"
    "$build/bin/bench_sample_remotedb" "$dir/Remote.db" "$count"
    cp "$dir/Remote.db" "$dir/Remote.db.orig"
    times=()
    bare=()
    rss=()
    cpu=()
    bare_cpu=()
    for ((i = 0; i < runs; i++)); do
        # Side by side: each run of the program is paired with a run of the bare window just before it.
        read -r b _ bc < <(time_shown "$dir/bare.$i" "$build/bin/bare_window") || { echo "bare window never shown" >&2; exit 1; }
        cp "$dir/Remote.db.orig" "$dir/Remote.db"
        # The run before was killed, which leaves its lock file; an ordinary end removes it, and a start that finds
        # one spends time making sure it is stale, which is not what a user's start does.
        rm -f "$dir/Remote.db.lock"
        read -r t r c < <(HOSTRUNE_REPORT_SHOWN=1 time_shown "$dir/out.$i" "$dir/hostrune") ||
            { echo "run $i with $count hosts: the window was never shown" >&2; exit 1; }
        bare+=("$b")
        times+=("$t")
        rss+=("$r")
        cpu+=("$c")
        bare_cpu+=("$bc")
    done
    t=$(printf '%s\n' "${times[@]}" | median)
    b=$(printf '%s\n' "${bare[@]}" | median)
    r=$(printf '%s\n' "${rss[@]}" | median)
    c=$(printf '%s\n' "${cpu[@]}" | median)
    bc=$(printf '%s\n' "${bare_cpu[@]}" | median)
    goal=$([ "$count" -ge 10000 ] && echo 1.3 || echo 1.1)
    printf '%6d hosts: shown after %4d ms, bare Qt window %4d ms: %.2fx (goal <= %sx); resident %5.1f MB\n' \
        "$count" "$t" "$b" "$(awk -v t="$t" -v b="$b" 'BEGIN { print t / b }')" "$goal" \
        "$(awk -v kb="$r" 'BEGIN { print kb / 1024 }')"
    echo "        processor time until shown: program $c ms, bare Qt window $bc ms ($(uptime | sed 's/.*load average: //'))"
    echo "        runs (program / bare, ms): ${times[*]} / ${bare[*]}"
done
