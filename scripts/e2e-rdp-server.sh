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
        sleep 0.3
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
for tool in Xvfb freerdp-shadow-cli xfreerdp openssl iconv useradd userdel chpasswd ss setsid; do
    command -v "$tool" >/dev/null || { echo "missing program: $tool" >&2; exit 77; }
done
trap 'stop; exit 1' ERR
set -eE
umask 077

free_display() {
    local n
    for n in $(seq "$1" 199); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return; }
    done
    return 1
}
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

server_display=$(free_display 71)
setsid Xvfb ":$server_display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
echo $! >>"$work/pids"
client_display=$(free_display $((server_display + 1)))
setsid Xvfb ":$client_display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
echo $! >>"$work/pids"
wait_for "[ -e /tmp/.X11-unix/X$server_display ] && [ -e /tmp/.X11-unix/X$client_display ]"

port=$(free_port)
mkdir -p "$work/shadow-home"
DISPLAY=":$server_display" HOME="$work/shadow-home" setsid stdbuf -oL freerdp-shadow-cli /bind-address:127.0.0.1 \
    "/port:$port" /sec:nla "/sam-file:$work/sam" >"$work/shadow.log" 2>&1 </dev/null &
echo $! >>"$work/pids"
wait_for "ss -ltnH 'sport = :$port' | grep -q ."

echo "PORT=$port"
echo "USER=$user"
echo "CLIENT_DISPLAY=:$client_display"
echo "LOG=$work/shadow.log"
echo "PASSWORD_FILE=$work/password"
