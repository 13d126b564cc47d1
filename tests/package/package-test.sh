#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from this build tree, checked by lintian, its menu entry,
# metadata and manual page validated, installed with dpkg into a root of the test's own (the machine's own
# system and package database stay as they are), and the installed program run: --version and --help without a
# display, then under Xvfb until its window shows.
#   package-test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(realpath "$1")
version=$2

scratch=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
    for pid in $program_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# --- the package ------------------------------------------------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    exit 1
}
debs=("$scratch"/out/hostrune_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = hostrune ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's is $version"
depends=$(field Depends)
echo "Depends: $depends"
# dpkg-shlibdeps named the packages of what the programs link.
for needed in libqt6widgets6 libqt6network6 libqt6core6 libsodium23 libcurl4 libpugixml1v5 libc6; do
    grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed"
done
[ "$(field Recommends)" = "freerdp2-x11, qt6-translations-l10n" ] || fail "Recommends is '$(field Recommends)'"

# lintian: errors fail, what else it says is shown.
if ! lintian --fail-on error --display-info "$deb" >"$scratch/lintian.log" 2>&1; then
    fail "lintian reports errors"
fi
sed 's/^/lintian: /' "$scratch/lintian.log"

# --- installing into a root of the test's own --------------------------------------------------------------------
# The new root's package database starts as a copy of this machine's list of installed packages, so dpkg checks the
# package's dependencies against what is really here, while the programs themselves go under the new root only.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
cp /var/lib/dpkg/status "$root/var/lib/dpkg/status"
touch "$root/var/lib/dpkg/available"
# Their file lists stay empty: none of their files is in the new root.
dpkg-query -W -f='${binary:Package}\n' | while read -r installed; do
    : >"$root/var/lib/dpkg/info/$installed.list"
done
if ! dpkg --root="$root" --log="$scratch/dpkg.log" -i "$deb" >"$scratch/dpkg.out" 2>&1; then
    cat "$scratch/dpkg.out" >&2
    echo "FAIL: dpkg could not install the package into $root" >&2
    exit 1
fi
dpkg --root="$root" -s hostrune | grep -q '^Status: install ok installed' || fail "dpkg does not list hostrune as installed"

usr=$root/usr
for file in bin/hostrune libexec/hostrune/hostrune libexec/hostrune/hostrune-rdp-bridge \
    share/applications/hostrune.desktop share/metainfo/org.hostrune.hostrune.metainfo.xml \
    share/icons/hicolor/scalable/apps/hostrune.svg share/man/man1/hostrune.1.gz \
    share/doc/hostrune/copyright share/doc/hostrune/changelog.gz; do
    [ -e "$usr/$file" ] || fail "not installed: /usr/$file"
done
for size in 16 22 24 32 48 64 128 256; do
    png=$usr/share/icons/hicolor/${size}x${size}/apps/hostrune.png
    [ "$(identify -format %wx%h "$png" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size}x${size} icon at $png"
done
# The command is a relative link to the program, which finds its bridge beside itself.
[ "$(readlink "$usr/bin/hostrune")" = ../libexec/hostrune/hostrune ] || fail "/usr/bin/hostrune: $(readlink "$usr/bin/hostrune")"
for program in "$usr/libexec/hostrune/hostrune" "$usr/libexec/hostrune/hostrune-rdp-bridge"; do
    ldd "$program" | grep -q "not found" && fail "$program: $(ldd "$program" | grep "not found")"
done

desktop-file-validate "$usr/share/applications/hostrune.desktop" || fail "desktop-file-validate"
# The metadata together with what it points to in the installed tree: the menu entry it launches, the icon.
appstreamcli validate-tree --no-net "$root" >"$scratch/appstream.log" 2>&1 ||
    { cat "$scratch/appstream.log" >&2; fail "appstreamcli validate-tree"; }
# The manual page renders without a complaint and names where the package put the program.
manual=$(MANWIDTH=100 man --warnings -l "$usr/share/man/man1/hostrune.1.gz" 2>"$scratch/man.err")
[ -s "$scratch/man.err" ] && fail "man: $(cat "$scratch/man.err")"
grep -q "/usr/libexec/hostrune/Remote.db" <<<"$manual" || fail "the manual page does not name /usr/libexec/hostrune"
grep -q -- "--version" <<<"$manual" || fail "the manual page does not name --version"

# --- the installed program ---------------------------------------------------------------------------------------
home=$scratch/home
mkdir -p "$home"
chmod 700 "$home"
run_env=(env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 XDG_CONFIG_HOME="$home/.config"
    XDG_STATE_HOME="$home/.local/state")

# Without a display: these answer and end, no window needed.
out=$("${run_env[@]}" "$usr/bin/hostrune" --version 2>&1) || fail "hostrune --version exited $?"
[ "$out" = "hostrune $version" ] || fail "hostrune --version printed '$out'"
echo "hostrune --version: $out"
out=$("${run_env[@]}" "$usr/bin/hostrune" --help 2>&1) || fail "hostrune --help exited $?"
grep -q -- "--version" <<<"$out" || fail "hostrune --help printed '$out'"

# A screen of the test's own: the server picks a free display number and reports it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 100); do
    # The number comes with a line break once the server is ready.
    if [ "$(wc -l <"$scratch/display")" -ge 1 ]; then
        display=$(tr -dc 0-9 <"$scratch/display")
        break
    fi
    sleep 0.1
done
[ -n "$display" ] || { cat "$scratch/xvfb.log" >&2; echo "FAIL: Xvfb reported no display" >&2; exit 1; }

"${run_env[@]}" DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$usr/bin/hostrune" >"$scratch/program.log" 2>&1 &
program_pid=$!
window=$(DISPLAY=":$display" timeout 60 xdotool search --sync --onlyvisible --name '^Hostrune' 2>/dev/null | head -n1) || true
if [ -z "$window" ]; then
    cat "$scratch/program.log" >&2
    fail "no window of the installed program showed within 60 s"
else
    info=$(DISPLAY=":$display" xwininfo -id "$window")
    echo "window: $(DISPLAY=":$display" xdotool getwindowname "$window"), $(grep -E 'Width|Height' <<<"$info" | tr -s ' ' | tr '\n' ' ')"
    grep -q "Map State: IsViewable" <<<"$info" || fail "the window is not viewable"
    # It is the installed program that shows it, and its class is the one the menu entry names.
    pid=$(DISPLAY=":$display" xdotool getwindowpid "$window")
    [ "$(readlink "/proc/$pid/exe")" = "$usr/libexec/hostrune/hostrune" ] ||
        fail "the window belongs to $(readlink "/proc/$pid/exe")"
    # WM_CLASS(STRING) = "instance", "class"
    window_class=$(DISPLAY=":$display" xprop -id "$window" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
    startup_class=$(sed -n 's/^StartupWMClass=//p' "$usr/share/applications/hostrune.desktop")
    [ "$window_class" = "$startup_class" ] || fail "StartupWMClass=$startup_class, the window's class '$window_class'"
fi
kill "$program_pid" 2>/dev/null
wait "$program_pid" 2>/dev/null || true
program_pid=""

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package test passed"
