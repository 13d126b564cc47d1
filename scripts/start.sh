#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it. Without a display the program comes up
# on Qt's VNC platform on 127.0.0.1 and this script says where to point a VNC viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
bash scripts/build.sh -DHOSTRUNE_TESTS=OFF -DHOSTRUNE_BENCH=OFF
program="${BUILD_DIR:-build}/src/app/hostrune"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$program"
fi
port=${HOSTRUNE_VNC_PORT:-5900}
echo "No display here: Hostrune runs on a VNC screen. Connect a VNC viewer to 127.0.0.1:$port"
echo "(from another machine: ssh -L $port:127.0.0.1:$port this-machine, then a viewer on localhost:$port)."
exec env QT_QPA_PLATFORM="vnc:size=1024x768:addr=127.0.0.1:port=$port" "$program"
