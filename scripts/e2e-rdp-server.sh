#!/usr/bin/env bash
# A real RDP server on 127.0.0.1 for the end-to-end launch test: the FreeRDP shadow server with NLA,
# checking a test user's password against its own SAM file, and a second screen for the client.
#
#   e2e-rdp-server.sh start WORKDIR   prints KEY=VALUE lines (PORT, USER, CLIENT_DISPLAY, LOG, PASSWORD_FILE)
#   e2e-rdp-server.sh stop WORKDIR    ends the processes it started and removes the test user
#
# Needs root (the test user). Exit status 77 means "cannot run here" (not root, a program missing).
# WORKDIR must be an empty folder only root can enter; the password is kept in a 0600 file inside it
# and reaches other programs only through pipes.
set -u
cmd=${1:-}
work=${2:-}
[ -n "$cmd" ] && [ -n "$work" ] && [ -d "$work" ] || { echo "usage: $0 start|stop WORKDIR" >&2; exit 2; }

stop() {
    if [ -f "$work/pids" ]; then
        while read -r pid; do kill "$pid" 2>/dev/null; done <"$work/pids"
        for _ in $(seq 50); do  # at most 5 s for them to end on their own
            alive=0
            while read -r pid; do kill -0 "$pid" 2>/dev/null && alive=1; done <"$work/pids"
            [ $alive = 0 ] && break
            sleep 0.1
        done
        while read -r pid; do kill -9 "$pid" 2>/dev/null; done <"$work/pids"
        rm -f "$work/pids"
    fi
    if [ -f "$work/user" ]; then
        userdel "$(cat "$work/user")" 2>/dev/null
        rm -f "$work/user"
    fi
}

if [ "$cmd" = stop ]; then
    stop
    exit 0
fi
[ "$cmd" = start ] || { echo "unknown command $cmd" >&2; exit 2; }

[ "$(id -u)" -eq 0 ] || { echo "not root: cannot create the test user" >&2; exit 77; }
for tool in Xvfb xdpyinfo freerdp-shadow-cli xfreerdp openssl iconv useradd userdel chpasswd ss setsid; do
    command -v "$tool" >/dev/null || { echo "missing program: $tool" >&2; exit 77; }
done
trap 'set +eE; trap - ERR; stop; exit 1' ERR
set -eE
umask 077

free_port() {
    local p
    for p in $(seq 33890 33990); do
        ss -ltnH "sport = :$p" | grep -q . || { echo "$p"; return; }
    done
    return 1
}
wait_for() {  # at most 10 s
    local _
    for _ in $(seq 100); do eval "$1" && return 0; sleep 0.1; done
    echo "timed out waiting for: $1" >&2
    return 1
}

user="hr-e2e-$$"
useradd -M -s /usr/sbin/nologin "$user"
echo "$user" >"$work/user"
password="Hr-$(openssl rand -hex 8)"
printf '%s\n' "$password" >"$work/password"
printf '%s:%s\n' "$user" "$password" | chpasswd
# The SAM file holds the NT hash (MD4 of the UTF-16LE password); the password goes through a pipe only.
hash=$(printf '%s' "$password" | iconv -t UTF-16LE | openssl dgst -md4 -provider legacy -provider default -r | cut -d' ' -f1)
[ ${#hash} -eq 32 ]
printf '%s:::%s:::\n' "$user" "$hash" >"$work/sam"

# Xvfb picks a free display itself and writes its number once it accepts clients; one at a time, and
# each checked with a real client before use.
start_screen() {  # $1 geometry, $2 file for the display number
    local _
    for _ in 1 2 3; do
        : >"$2"
        setsid Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp >/dev/null 2>&1 </dev/null 3>"$2" &
        echo $! >>"$work/pids"
        wait_for "[ -s '$2' ]" && DISPLAY=":$(tr -dc 0-9 <"$2")" xdpyinfo >/dev/null 2>&1 && return 0
        kill "$!" 2>/dev/null
    done
    return 1
}
start_screen 1280x1024x24 "$work/client-display"
client_display=$(tr -dc 0-9 <"$work/client-display")

# The shadow server shares a screen of its own. Now and then it cannot open a screen that has just come
# up; a fresh screen on another display cures that, so a few tries with a new one each.
mkdir -p "$work/shadow-home"
for attempt in 1 2 3 4; do
    start_screen 1024x768x24 "$work/server-display"
    screen=$(tail -n 1 "$work/pids")
    server_display=$(tr -dc 0-9 <"$work/server-display")
    port=$(free_port)
    DISPLAY=":$server_display" HOME="$work/shadow-home" setsid stdbuf -oL freerdp-shadow-cli \
        /bind-address:127.0.0.1 "/port:$port" /sec:nla "/sam-file:$work/sam" >>"$work/shadow.log" 2>&1 </dev/null &
    shadow=$!
    echo $shadow >>"$work/pids"
    wait_for "ss -ltnH 'sport = :$port' | grep -q . || ! kill -0 $shadow 2>/dev/null"  || true
    ss -ltnH "sport = :$port" | grep -q . && break
    echo "shadow server attempt $attempt on :$server_display failed" >&2
    kill "$shadow" "$screen" 2>/dev/null
    sleep 0.5
    [ $attempt = 4 ] && { tail -5 "$work/shadow.log" >&2; false; }
done

echo "PORT=$port"
echo "USER=$user"
echo "CLIENT_DISPLAY=:$client_display"
echo "LOG=$work/shadow.log"
echo "PASSWORD_FILE=$work/password"
