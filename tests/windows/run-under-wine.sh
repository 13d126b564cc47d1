#!/usr/bin/env bash
# Runs the Windows tests under Wine in a prefix of the build folder, with an X server of their own.
#   run-under-wine.sh start PREFIX      start Xvfb on a display it picks itself, make the prefix once (fonts for
#                                       Chinese, a temporary folder with a blank in its path), then keep one Wine
#                                       server for the whole run
#   run-under-wine.sh run PREFIX EXE..  run a Windows program in it, on that display
#   run-under-wine.sh env PREFIX        print the environment for running Wine in it (NAME=value lines)
#   run-under-wine.sh stop PREFIX       end that Wine server and that X server
# One server kept alive saves starting Wine anew for every program (seconds each). Every Wine process of the run
# sees the same display: Wine's desktop process, started by the first one, draws for all later ones.
set -euo pipefail
what=$1
export WINEPREFIX=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
state=$WINEPREFIX.run
export WINEDEBUG=-all
# No Mono or Gecko installers.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY
export DISPLAY=""
[ -f "$state/display" ] && DISPLAY=:$(cat "$state/display")

# The ones this script started, by the process ids it wrote down.
stop_xvfb() {
    if [ -f "$state/xvfb.pid" ]; then
        local pid
        pid=$(cat "$state/xvfb.pid")
        if [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q '^Xvfb '; then
            kill "$pid" 2>/dev/null || true
        fi
        rm -f "$state/xvfb.pid" "$state/display"
    fi
}

case "$what" in
start)
    # A run cut short leaves its servers: end them first.
    wineserver -k </dev/null >/dev/null 2>&1 || true
    stop_xvfb
    mkdir -p "$state"
    # Xvfb picks a free display and writes its number on descriptor 3 once it accepts clients. It outlives this
    # script: nothing of ctest's output pipe may stay open in it.
    exec 3>"$state/display.new"
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp </dev/null >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    exec 3>&-
    for _ in $(seq 1 100); do
        [ -s "$state/display.new" ] && break
        sleep 0.1
    done
    if [ ! -s "$state/display.new" ]; then
        echo "Xvfb did not start:" >&2
        cat "$state/xvfb.log" >&2
        exit 1
    fi
    tr -d '\n' <"$state/display.new" >"$state/display"
    rm -f "$state/display.new"
    DISPLAY=:$(cat "$state/display")
    echo "X server on $DISPLAY"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        wine wineboot -i </dev/null >/dev/null 2>&1
        wineserver -w </dev/null >/dev/null 2>&1
    fi
    # Chinese texts drawn with Debian's fonts-wqy-microhei wherever a program asks for a Windows Chinese font, and
    # a temporary folder with a blank in its path (as under a user name with one), which the connection file's path
    # must survive. The same every run; reg and mkdir leave what is already there.
    wine regedit /S "$(winepath -w "$here/prefix.reg" 2>/dev/null)" </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Environment' /v TEMP /t REG_EXPAND_SZ /d '%USERPROFILE%\Temp\Hostrune tests' /f \
        </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Environment' /v TMP /t REG_EXPAND_SZ /d '%USERPROFILE%\Temp\Hostrune tests' /f \
        </dev/null >/dev/null 2>&1
    temp=$(wine cmd /c echo %TEMP% </dev/null 2>/dev/null | tr -d '\r')
    mkdir -p "$(winepath -u "$temp" 2>/dev/null)"
    wineserver -w </dev/null >/dev/null 2>&1 || true
    # The server outlives this script: nothing of ctest's output pipe may stay open in it.
    wineserver -p </dev/null >/dev/null 2>&1
    ;;
env)
    echo "WINEPREFIX=$WINEPREFIX"
    echo "WINEDEBUG=$WINEDEBUG"
    echo "WINEDLLOVERRIDES=$WINEDLLOVERRIDES"
    echo "DISPLAY=$DISPLAY"
    ;;
run)
    # ICMP echo under Wine needs a raw socket, which only root may open here.
    [ "$(id -u)" -eq 0 ] && export HOSTRUNE_ICMP_ALLOWED=1
    # Wine may start helper processes that live on with the server; they must not hold ctest's output pipe,
    # so the program writes to a file that is shown afterwards.
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    status=0
    wine "$@" </dev/null >"$log" 2>&1 || status=$?
    grep -v -e 'wine32 is missing' -e 'multiarch needs' -e 'dpkg --add-architecture' -e 'apt-get install wine32' \
        "$log" || true
    exit "$status"
    ;;
stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    stop_xvfb
    ;;
esac
