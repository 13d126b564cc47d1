#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it. Without a display the program comes up on a
# VNC screen that listens on 127.0.0.1 only, and this script says where to point a VNC viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
# The program only: no tests, no benchmarks, no scripted copy of it.
bash scripts/build.sh -DHOSTRUNE_TESTS=OFF -DHOSTRUNE_BENCH=OFF -DHOSTRUNE_SCRIPT_HOOKS=OFF
program="${BUILD_DIR:-build}/bin/hostrune"
# Where the hosts are kept: the program answers without a window (the file it reads, then the file it saves to).
mapfile -t places < <("$program" --where)
if [ "${places[0]}" = "${places[1]}" ]; then
    echo "Hosts are kept in ${places[0]}"
else
    echo "Hosts are read from ${places[0]} and saved to ${places[1]}"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$program"
fi

# Qt's own VNC platform listens on every interface; an X server with a built-in VNC server bound to the
# loopback interface keeps the window (and the passwords it can reveal) on this machine.
port=${HOSTRUNE_VNC_PORT:-5900}
display=20
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvnc ":$display" -geometry 1024x768 -depth 24 -rfbport "$port" -localhost -SecurityTypes None \
    -AlwaysShared >/dev/null 2>&1 &
server=$!
helpers=("$server")
trap 'for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done
export DISPLAY=":$display"
# A window manager for title bars and a tray for the icon, when they are installed.
if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & helpers+=($!); fi
if command -v trayer >/dev/null; then
    trayer --edge bottom --align right --widthtype pixel --width 120 --height 26 >/dev/null 2>&1 &
    helpers+=($!)
fi
echo "No display here: Hostrune runs on a VNC screen. Connect a VNC viewer to 127.0.0.1:$port"
echo "(from another machine: ssh -L $port:127.0.0.1:$port this-machine, then a viewer on localhost:$port)."
"$program"
