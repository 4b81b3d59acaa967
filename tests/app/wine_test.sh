#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end test of the Windows program under wine on a virtual display: g513.exe is put in a
# scratch folder beside an exchange file, the bounds are typed into the dialog, and the response
# and the settings file are checked byte for byte. Screenshots of the dialog and of a message
# box are kept in the output folder.
#
# Usage: tests/app/wine_test.sh PATH/TO/g513.exe OUTPUT_FOLDER
# Sourced with the same arguments, it defines its helpers and the first case and runs nothing.
set -euo pipefail

exe=$(realpath "$1")
out=$(mkdir -p "$2" && realpath "$2")
title='g513 - 隙間埋め'
bom=$'\xEF\xBB\xBF'

for tool in wine wineboot wineserver Xvfb xdotool import cmp; do
    command -v "$tool" >/dev/null || { echo "wine_test: $tool is missing" >&2; exit 2; }
done

export WINEPREFIX="$out/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no prompts to install .NET or a browser engine
export WINEARCH=win64

xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

fail() {
    echo "wine_test: FAIL: $*" >&2
    exit 1
}

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
    local deadline=$((SECONDS + $2))
    until eval "$1"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

start_display() {
    local n
    for n in $(seq 90 120); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$n"
        if wait_for 'xdotool getmouselocation >/dev/null 2>&1' 20; then return 0; fi
        kill "$xvfb_pid" 2>/dev/null || true
    done
    fail "no virtual display could be started"
}

# A fresh prefix for every run. Japanese texts are drawn through IPA P Gothic, linked to Tahoma
# as a Japanese system links its proportional UI font; wine draws the window frames itself, as
# the virtual display has no window manager to do it.
prepare_prefix() {
    rm -rf "$WINEPREFIX"
    timeout 300 wineboot -i >/dev/null 2>&1 || fail "wineboot -i did not finish"
    timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
        /v Tahoma /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f >/dev/null 2>&1 ||
        fail "the font link could not be set"
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f \
        >/dev/null 2>&1 || fail "the window frames could not be set"
    local marlett
    for marlett in /usr/share/wine/fonts/marlett.ttf /usr/lib/wine/fonts/marlett.ttf; do
        [ -e "$marlett" ] && cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/" && break
    done
    timeout 60 wineserver -w || true
}

# Writes the exchange file of two lines with a gap of 0.5 into folder $1.
write_two_lines() {
    printf '%slg0\r\nly2\r\nlc5\r\nlt1\r\n0 0 10 0\r\n10.5 0 20 0\r\n' "$bom" >"$1/JWC_TEMP.TXT"
}

expect_file() {  # folder-relative file $2 in folder $1 must hold the bytes printf'd from $3
    printf "$3" >"$1/expected"
    cmp -s "$1/expected" "$1/$2" || {
        od -c "$1/$2" >&2 || true
        fail "$(basename "$1"): $2 differs from the expected bytes"
    }
}

# Starts g513.exe from folder $1 (from another working folder, as the host may), waits for its
# dialog and gives it the keyboard focus.
start_program() {
    (cd / && exec wine "$1/g513.exe" >/dev/null 2>&1) &
    app_pid=$!
    wait_for "xdotool search --onlyvisible --name '^$title\$' >/dev/null 2>&1" 90 ||
        fail "$(basename "$1"): the dialog did not appear"
    sleep 1  # let the first paint finish
    local window
    window=$(xdotool search --onlyvisible --name "^$title\$" | head -1)
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
}

dialog_windows() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | wc -l; }

wait_for_end() {
    local waited=0
    [ -n "$app_pid" ] || fail "no program to wait for"
    while kill -0 "$app_pid" 2>/dev/null; do
        sleep 0.2
        waited=$((waited + 1))
        [ "$waited" -lt 300 ] || fail "the program did not end"
    done
    app_pid=""
    timeout 30 wineserver -w || true
}

new_case() {
    local folder="$out/$1"
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$exe" "$folder/g513.exe"
    echo "$folder"
}

# The first case, in folder $1 beside its g513.exe: OK with Enter fills the gap, and the bounds
# and the position are saved.
confirm_with_enter() {
    write_two_lines "$1"
    start_program "$1"
    import -window root "$out/dialog.png"
    xdotool type --delay 50 '0.1'
    xdotool key Tab
    xdotool type --delay 50 '1'
    xdotool key Return
    wait_for_end
    expect_file "$1" JWC_TEMP.TXT "$bom"'bz\r\nlg0\r\nly2\r\nlc5\r\nlt1\r\n10 0 10.5 0\r\n'
    expect_file "$1" g513.dat "$bom"'50\r\n50\r\n0.1\r\n1\r\n'
    echo "wine_test: confirm with Enter: ok"
}

# Sourced (tests/package/windows_zip_test.sh), the script only lends its helpers.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0

start_display
prepare_prefix

confirm_with_enter "$(new_case confirm)"

# Cancel with Escape: the exchange file stays, the position comes from and goes to the settings.
case2=$(new_case cancel)
write_two_lines "$case2"
cp "$case2/JWC_TEMP.TXT" "$case2/original"
printf '%s120\r\n80\r\n0.5\r\n2\r\n' "$bom" >"$case2/g513.dat"
start_program "$case2"
xdotool key Escape
wait_for_end
cmp -s "$case2/original" "$case2/JWC_TEMP.TXT" || fail "cancel: the exchange file changed"
expect_file "$case2" g513.dat "$bom"'120\r\n80\r\n0.5\r\n2\r\n'
echo "wine_test: cancel with Escape: ok"

# Bounds that fail a check: the message box appears and the dialog stays open; corrected
# bounds are then confirmed with Alt+Y. Typing stops at 8 characters: "0.2000000009" arrives as
# "0.200000".
case3=$(new_case refused)
write_two_lines "$case3"
start_program "$case3"
xdotool type --delay 50 '1'
xdotool key Tab
xdotool type --delay 50 '1'
xdotool key Return
wait_for '[ "$(dialog_windows)" -ge 2 ]' 30 || fail "refused: no message box appeared"
sleep 1
import -window root "$out/message.png"
xdotool key Return
wait_for '[ "$(dialog_windows)" -eq 1 ]' 30 || fail "refused: the message box did not close"
kill -0 "$app_pid" 2>/dev/null || fail "refused: the dialog closed after a failed check"
cmp -s "$case3/JWC_TEMP.TXT" <(printf '%slg0\r\nly2\r\nlc5\r\nlt1\r\n0 0 10 0\r\n10.5 0 20 0\r\n' "$bom") ||
    fail "refused: the exchange file changed"
xdotool key shift+Tab
xdotool type --delay 50 '0.2000000009'
xdotool key Tab
xdotool type --delay 50 '2'
xdotool key alt+y
wait_for_end
expect_file "$case3" JWC_TEMP.TXT "$bom"'bz\r\nlg0\r\nly2\r\nlc5\r\nlt1\r\n10 0 10.5 0\r\n'
expect_file "$case3" g513.dat "$bom"'50\r\n50\r\n0.2\r\n2\r\n'
echo "wine_test: refused bounds, then Alt+Y: ok"

# Alt+N and the system menu's close (Alt+F4) cancel too, and what was typed is not taken.
for keys in alt+n alt+F4; do
    folder=$(new_case "cancel-$keys")
    write_two_lines "$folder"
    cp "$folder/JWC_TEMP.TXT" "$folder/original"
    start_program "$folder"
    xdotool type --delay 50 '0.3'
    xdotool key Tab
    xdotool type --delay 50 '3'
    xdotool key "$keys"
    wait_for_end
    cmp -s "$folder/original" "$folder/JWC_TEMP.TXT" || fail "$keys: the exchange file changed"
    expect_file "$folder" g513.dat "$bom"'50\r\n50\r\n1E-6\r\n1\r\n'
    echo "wine_test: cancel with $keys: ok"
done

# A response that cannot be saved: the exchange file cannot be replaced (immutable where the
# file system and user allow it, else in a folder without write permission), so the program
# says so in a message box titled like the dialog before it closes.
case5=$(new_case not-saved)
write_two_lines "$case5"
cp "$case5/JWC_TEMP.TXT" "$case5/original"
unlock_case5() {
    chattr -i "$case5/JWC_TEMP.TXT" 2>/dev/null || true
    chmod u+w "$case5" 2>/dev/null || true
}
trap 'unlock_case5; cleanup' EXIT
chattr +i "$case5/JWC_TEMP.TXT" 2>/dev/null || chmod a-w "$case5"
start_program "$case5"
xdotool type --delay 50 '0.1'
xdotool key Tab
xdotool type --delay 50 '1'
xdotool key Return
wait_for '[ "$(dialog_windows)" -ge 2 ]' 30 || fail "not saved: no message box appeared"
sleep 1
import -window root "$out/not-saved.png"
kill -0 "$app_pid" 2>/dev/null || fail "not saved: the program ended before its message"
xdotool key Return
wait_for_end
unlock_case5
cmp -s "$case5/original" "$case5/JWC_TEMP.TXT" || fail "not saved: the exchange file changed"
echo "wine_test: response that cannot be saved is said in a message box: ok"

echo "wine_test: all passed; screenshots in $out/dialog.png, $out/message.png and" \
    "$out/not-saved.png"
