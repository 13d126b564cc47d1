#!/usr/bin/env bash
# Screenshots of the main window, the parameters window and the add-host window under Xvfb, with a window
# manager for the title bars and a tray for the icon, over a sample Remote.db of twenty loopback hosts; then a list of
# 2,000 hosts filtered by typing, and the window maximised.
#   scripts/screenshots.sh [output folder]     (default: $BUILD_DIR/screenshots, BUILD_DIR defaults to build)
# HOSTRUNE_SHOTS_LANG=en (or zh) shows the windows in that language; by default they follow the locale.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
out=$(realpath -m "${1:-$build/screenshots}")
mkdir -p "$out"

if [ "${HOSTRUNE_SHOTS_INNER:-}" != 1 ]; then
    # The windows are opened through a script hook, which only hostrune-scripted carries.
    if [ -f "$build/build.ninja" ]; then
        cmake -S . -B "$build" -DHOSTRUNE_SCRIPT_HOOKS=ON >/dev/null
    else
        cmake -S . -B "$build" -G Ninja -DHOSTRUNE_SCRIPT_HOOKS=ON >/dev/null
    fi
    cmake --build "$build" -j2 --target hostrune-scripted bench_sample_remotedb >/dev/null
    exec env HOSTRUNE_SHOTS_INNER=1 BUILD_DIR="$build" \
        xvfb-run -a -n $((1000 + RANDOM % 8000)) -s "-screen 0 1024x768x24" bash "$0" "$out"
fi

scratch=$(mktemp -d)
helpers=()
cleanup() {
    for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

# A plain desk: a calm background, a window manager and a tray at the bottom right.
/usr/bin/convert -size 1024x768 gradient:'#dfe7ef'-'#b9c8d8' "$scratch/desk.png" 2>/dev/null &&
    command -v display >/dev/null && display -window root "$scratch/desk.png" 2>/dev/null || true
if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    helpers+=($!)
fi
if command -v trayer >/dev/null; then
    trayer --edge bottom --align right --widthtype pixel --width 120 --height 26 --SetDockType true \
        --tint 0xd8e2ec --transparent true --alpha 0 >/dev/null 2>&1 &
    helpers+=($!)
fi
sleep 1

cp "$build/bin/hostrune-scripted" "$scratch/hostrune"
"$build/bin/bench_sample_remotedb" "$scratch/Remote.db.orig" 20
"$build/bin/bench_sample_remotedb" "$scratch/Remote.db.2000" 2000
# The window's remembered place goes to a settings folder of the run's own, new for every shot.
export XDG_CONFIG_HOME="$scratch/config"

# shoot <name> <menu command> [Remote.db to start from] [what to do once the window is up] [Hostrune.ini text]
shoot() {
    local name=$1 command=$2 db=${3:-$scratch/Remote.db.orig} act=${4:-} ini=${5:-}
    cp "$db" "$scratch/Remote.db"
    rm -rf "$XDG_CONFIG_HOME"
    mkdir -p "$XDG_CONFIG_HOME/Hostrune"
    printf '%b' "$ini" >"$XDG_CONFIG_HOME/Hostrune/Hostrune.ini"
    (cd "$scratch" && exec env HOSTRUNE_TRIGGER="$command" ./hostrune ${HOSTRUNE_SHOTS_LANG:+--lang "$HOSTRUNE_SHOTS_LANG"} \
        >/dev/null 2>&1) &
    local pid=$!
    sleep 3
    if [ -n "$act" ]; then
        eval "$act"
        sleep 1
    fi
    import -window root "$out/$name.png"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$out/$name.png"
}

shoot main ""
shoot parameters "参数设置"
shoot add-host "添加主机"
shoot password "设置密码"
shoot exit-question "退出程序"
shoot help "如何批量导入主机"
shoot no-host-chosen "修改主机"
shoot import "批量导入"
# Typed as a person would: Ctrl+F, then the text, into the window found by its title.
shoot filtered "" "$scratch/Remote.db.2000" \
    'xdotool search --name "^Hostrune_V1" windowactivate --sync key ctrl+f type --delay 80 "0.3.2"'
# Maximised as remembered from an earlier run.
shoot maximised "" "$scratch/Remote.db.2000" "" '[window]\nmaximized=true\n'
