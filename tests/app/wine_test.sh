#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end test of the Windows program under wine on a virtual display: g513.exe is put in a
# scratch folder beside an exchange file, the bounds are typed into the dialog, and the response
# and the settings file are checked byte for byte. Screenshots of the dialog and of a message
# box are kept in the output folder. The dialog probe (dialog_probe.exe, with the library it
# hooks into the dialog beside it) checks the dialog's layout from inside: every control where
# its place at 96 DPI scaled to the screen's density puts it, and every label's text within it.
# The whole suite runs at 96 DPI; the first case runs again at 120, 144 and 192 DPI, each in a
# prefix of its own.
#
# Usage: tests/app/wine_test.sh PATH/TO/g513.exe OUTPUT_FOLDER PATH/TO/dialog_probe.exe
# Sourced with the same arguments, it defines its helpers and the first case and runs nothing.
set -euo pipefail

exe=$(realpath "$1")
out=$(mkdir -p "$2" && realpath "$2")
probe_dir="$out/probe"
mkdir -p "$probe_dir"
cp "$3" "$(dirname "$3")/dialog_probe_hook.dll" "$probe_dir/"
title='g513 - 隙間埋め'
bom=$'\xEF\xBB\xBF'

for tool in wine wineboot wineserver Xvfb xdotool import cmp; do
    command -v "$tool" >/dev/null || { echo "wine_test: $tool is missing" >&2; exit 2; }
done

unset WINEPREFIX  # each run has its own (prepare_prefix)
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

# A fresh prefix for every run, its screen at $1 dots per inch. Japanese texts are drawn through
# IPA P Gothic, linked to Tahoma as a Japanese system links its proportional UI font; wine draws
# the window frames itself, as the virtual display has no window manager to do it. Wine 8 takes
# the density from LogPixels under HKCU\Control Panel\Desktop, else from the one under the
# current hardware profile's fonts (the one a new prefix has, at 96).
prepare_prefix() {
    [ -n "${WINEPREFIX:-}" ] && { timeout 30 wineserver -k 2>/dev/null || true; }
    export WINEPREFIX="$out/wineprefix-$1dpi"
    rm -rf "$WINEPREFIX"
    timeout 300 wineboot -i >/dev/null 2>&1 || fail "wineboot -i did not finish"
    timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
        >/dev/null 2>&1 || fail "the screen's density could not be set"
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

# Starts g513.exe from folder $1 (from another working folder, as the host may) and waits up to
# 90 seconds for its dialog; wine's messages go to $1/wine.log.
launch() {
    (cd / && exec wine "$1/g513.exe" >"$1/wine.log" 2>&1) &
    app_pid=$!
    wait_for "xdotool search --onlyvisible --name '^$title\$' >/dev/null 2>&1" 90
}

# What was on the screen and running when the dialog of folder $1 did not appear.
explain_missing_dialog() {
    local window
    echo "wine_test: $(basename "$1"): no dialog after 90 s; the windows on the screen:" >&2
    for window in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        echo "    $(xdotool getwindowname "$window" 2>/dev/null)" >&2
    done
    echo "  the processes of wine:" >&2
    ps -eo pid,stat,etime,args | grep -i -E '[w]ine|[.]exe' | sed 's/^/    /' >&2 || true
    echo "  wine's messages:" >&2
    sed 's/^/    /' "$1/wine.log" >&2
    import -window root "$1/no-dialog.png" 2>/dev/null || true
}

# Starts g513.exe from folder $1, waits for its dialog and gives it the keyboard focus. A program
# that ends with one of its own codes (0 or 1) before its dialog appears has failed. One that
# still runs without a window, or a code the program never returns, may come from wine's session
# (wine itself has been seen to fail under heavy load, see wine_suite.sh): that is said, the
# session is ended, and the program is judged by a second start.
start_program() {
    if ! launch "$1"; then
        explain_missing_dialog "$1"
        if ! kill -0 "$app_pid" 2>/dev/null; then
            local status=0
            wait "$app_pid" || status=$?
            case $status in
            0 | 1) fail "$(basename "$1"): the program ended with $status before its dialog appeared" ;;
            esac
        fi
        echo "wine_test: $(basename "$1"): ending wine's session, start again" >&2
        timeout 30 wineserver -k 2>/dev/null || true
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
        launch "$1" || {
            explain_missing_dialog "$1"
            fail "$(basename "$1"): the dialog did not appear"
        }
    fi
    sleep 1  # let the first paint finish
    local window
    window=$(xdotool search --onlyvisible --name "^$title\$" | head -1)
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
}

dialog_windows() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | wc -l; }

# Has the probe check the open dialog (see dialog_probe.exe) and keeps its report as
# $out/probe-$1.txt; the rest of the arguments are the probe's.
probe() {
    local report="$out/probe-$1.txt"
    shift
    wine "$probe_dir/dialog_probe.exe" "$@" >"$report" 2>"$report.err" || {
        cat "$report" "$report.err" >&2
        fail "the probe ($*) found the dialog unlike its layout"
    }
}

# The dialog window's left, top, width and height on the screen, from the probe's report $1.
window_of() {
    sed -n 's/^ok   window at \([-0-9]*\) \([-0-9]*\) size \([0-9]*\) \([0-9]*\)$/\1 \2 \3 \4/p' \
        "$out/probe-$1.txt"
}

# A length of the layout at $2 DPI, rounded to the nearest pixel, as the system scales it.
scaled() { echo $((($1 * $2 * 2 + 96) / 192)); }

wait_for_end() {
    local waited=0
    [ -n "$app_pid" ] || fail "no program to wait for"
    while kill -0 "$app_pid" 2>/dev/null; do
        sleep 0.2
        waited=$((waited + 1))
        [ "$waited" -lt 300 ] || fail "the program did not end"
    done
    app_pid=""
    # A session that outlives its last program would serve the next case in a state of its own.
    timeout 30 wineserver -w || {
        echo "wine_test: wine's session did not end 30 s after the program; ended it" >&2
        timeout 30 wineserver -k 2>/dev/null || true
    }
}

new_case() {
    local folder="$out/$1"
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$exe" "$folder/g513.exe"
    echo "$folder"
}

# OK with Enter at $1 DPI: the dialog is laid out for the density and opens at its remembered
# place scaled to it, the gap is filled, the bounds and the position (in pixels at 96 DPI, the
# units the settings file has always held) are saved; the screenshot is $2. The program runs
# from folder $3 when given (where it already lies), else from a new case folder.
confirm_case() {
    local dpi=$1 folder=${3:-}
    [ -n "$folder" ] || folder=$(new_case "confirm-$1dpi")
    write_two_lines "$folder"
    start_program "$folder"
    probe "$dpi" "$dpi"
    local left top width height
    read -r left top width height <<<"$(window_of "$dpi")"
    [ "$left $top" = "$(scaled 50 "$dpi") $(scaled 50 "$dpi")" ] ||
        fail "$dpi DPI: the dialog opened at $left,$top, not at 50,50 scaled"
    import -window root "$2"
    xdotool type --delay 50 '0.1'
    xdotool key Tab
    xdotool type --delay 50 '1'
    xdotool key Return
    wait_for_end
    expect_file "$folder" JWC_TEMP.TXT "$bom"'bz\r\nlg0\r\nly2\r\nlc5\r\nlt1\r\n10 0 10.5 0\r\n'
    expect_file "$folder" g513.dat "$bom"'50\r\n50\r\n0.1\r\n1\r\n'
    echo "wine_test: confirm with Enter at $dpi DPI, every control in its place: ok"
}

# Sourced (tests/package/windows_zip_test.sh), the script only lends its helpers.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0

start_display
prepare_prefix 96
confirm_case 96 "$out/dialog.png"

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

# Dragged onto a monitor of 192 DPI and back (what the system tells the dialog then, sent by the
# probe, as wine has one density for every monitor): it takes the place suggested each time, is
# laid out for each density, and still fills the gap.
case6=$(new_case moved-between-densities)
write_two_lines "$case6"
start_program "$case6"
probe moved-to-192 96 192
import -window root "$out/dialog-moved-to-192dpi.png"
probe moved-back-to-96 192 96
xdotool type --delay 50 '0.1'
xdotool key Tab
xdotool type --delay 50 '1'
xdotool key Return
wait_for_end
expect_file "$case6" JWC_TEMP.TXT "$bom"'bz\r\nlg0\r\nly2\r\nlc5\r\nlt1\r\n10 0 10.5 0\r\n'
expect_file "$case6" g513.dat "$bom"'130\r\n110\r\n0.1\r\n1\r\n'  # moved by 40,30 twice
echo "wine_test: moved to 192 DPI and back, laid out again each time: ok"

for dpi in 120 144 192; do
    prepare_prefix "$dpi"
    confirm_case "$dpi" "$out/dialog-${dpi}dpi.png"
    if [ "$dpi" = 144 ]; then
        # The remembered place is in pixels at 96 DPI: 120,80 opens at 180,120 and is kept.
        folder=$(new_case stored-place-144dpi)
        write_two_lines "$folder"
        printf '%s120\r\n80\r\n0.5\r\n2\r\n' "$bom" >"$folder/g513.dat"
        start_program "$folder"
        probe stored-place 144
        [ "$(window_of stored-place)" = "180 120 $(window_of 144 | cut -d' ' -f3-)" ] ||
            fail "stored place: the dialog opened at $(window_of stored-place), not at 180,120"
        xdotool key Escape
        wait_for_end
        expect_file "$folder" g513.dat "$bom"'120\r\n80\r\n0.5\r\n2\r\n'
        echo "wine_test: a remembered place at 144 DPI, in pixels at 96 DPI: ok"

        # A place off every monitor (left on a monitor since detached, top beyond any screen)
        # opens on the screen, in its nearest corner, and that place is remembered.
        folder=$(new_case off-screen-144dpi)
        write_two_lines "$folder"
        printf '%s5000\r\n-2147483648\r\n0.5\r\n2\r\n' "$bom" >"$folder/g513.dat"
        start_program "$folder"
        probe off-screen 144
        read -r left top width height <<<"$(window_of off-screen)"
        [ "$left $top" = "$((800 - width)) 0" ] ||
            fail "off screen: the dialog opened at $left,$top, not in the top right corner"
        xdotool key Escape
        wait_for_end
        expect_file "$folder" g513.dat "$bom$((((800 - width) * 96 * 2 + 144) / 288))"'\r\n0\r\n0.5\r\n2\r\n'
        echo "wine_test: a remembered place off every monitor opens on screen: ok"
    fi
    timeout 30 wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"  # each is some hundreds of megabytes
done

echo "wine_test: all passed; screenshots in $out/dialog.png (96 DPI), $out/dialog-144dpi.png" \
    "and its kin at 120 and 192 DPI, $out/message.png and $out/not-saved.png; the probe's" \
    "reports in $out/probe-*.txt"
