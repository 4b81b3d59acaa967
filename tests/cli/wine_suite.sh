#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows build tested like the Linux one, under wine: the cross-built test programs run,
# and gapfill.exe and the Linux gapfill fill the same drawings (every corpus file at several
# bounds, generated drawings full of circles and flattened, tilted arcs, and every DXF fixture),
# which must give the same response and picture, byte for byte, and the same exit code; the
# example commands give the answers expected of them.
#
# Usage: tests/cli/wine_suite.sh WINDOWS_BUILD LINUX_BUILD OUTPUT_FOLDER TEST_PROGRAM...
set -euo pipefail

windows=$(realpath "$1")
linux=$(realpath "$2")
out=$(mkdir -p "$3" && realpath "$3")
shift 3
tests=("$@")
here=$(cd "$(dirname "$0")" && pwd)
corpus="$here/../fixtures/corpus"

for tool in wine wineboot wineserver cmp; do
    command -v "$tool" >/dev/null || { echo "wine_suite: $tool is missing" >&2; exit 2; }
done
for program in "$windows/gapfill.exe" "$linux/cli/gapfill" "$linux/bench/make_drawing"; do
    [ -x "$program" ] || { echo "wine_suite: $program is not built" >&2; exit 2; }
done

export WINEPREFIX="$out/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
unset DISPLAY  # console programs only

fail() {
    echo "wine_suite: FAIL: $*" >&2
    exit 1
}

rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
# One server for the whole suite, so each program starts in a fraction of a second.
wineserver -p || fail "wineserver could not be started"
trap 'wineserver -k 2>/dev/null || true' EXIT
timeout 300 wineboot -i >/dev/null 2>&1 || fail "wineboot -i did not finish"

# The test programs, each as ctest would run it: a failing test fails the suite.
[ ${#tests[@]} -gt 0 ] || fail "no test programs named"
for name in "${tests[@]}"; do
    program=$(find "$windows/tests" -name "$name.exe" -print -quit)
    [ -n "$program" ] || fail "$name.exe is not built in $windows/tests"
    if ! (cd "$(dirname "$program")" && timeout 1200 wine "$program" --gtest_brief=1 \
        >"$out/$name.log" 2>&1); then
        tail -n 40 "$out/$name.log" >&2
        fail "$name under wine"
    fi
    echo "wine_suite: $name: $(grep -E '^\[  PASSED  \]' "$out/$name.log" || echo passed)"
done

# gapfill on both systems. $1 the drawing, $2 $3 the bounds, $4 a name for the outputs.
work="$out/parity"
rm -rf "$work"
mkdir -p "$work"
compared=0
# gapfill.exe on $1 with the bounds $2 $3, its outputs and messages named after $4.
run_windows() {
    wine "$windows/gapfill.exe" --quiet --min "$2" --max "$3" --svg "$work/$4.windows.svg" \
        --output "$work/$4.windows.txt" "$1" >/dev/null 2>"$work/$4.windows.err"
}
# The exit codes gapfill itself returns (see cli/gapfill_main.h).
is_gapfill_status() {
    case $1 in 0 | 2 | 3 | 4) return 0 ;; *) return 1 ;; esac
}
compare() {
    local drawing=$1 min=$2 max=$3 name=$4
    local status_linux=0 status_windows=0
    "$linux/cli/gapfill" --quiet --min "$min" --max "$max" --svg "$work/$name.linux.svg" \
        --output "$work/$name.linux.txt" "$drawing" 2>"$work/$name.linux.err" || status_linux=$?
    run_windows "$drawing" "$min" "$max" "$name" || status_windows=$?
    if [ "$status_windows" != "$status_linux" ] && ! is_gapfill_status "$status_windows"; then
        # A code gapfill never returns came from wine itself (seen once under heavy load): say
        # so, and judge the program by a second run.
        echo "wine_suite: $name: wine ended with $status_windows, run again; its messages:" >&2
        sed 's/^/    /' "$work/$name.windows.err" >&2
        status_windows=0
        run_windows "$drawing" "$min" "$max" "$name" || status_windows=$?
    fi
    if [ "$status_linux" != "$status_windows" ]; then
        sed 's/^/    /' "$work/$name.windows.err" >&2
        fail "$name: exit code $status_linux on Linux, $status_windows under wine"
    fi
    local kind
    for kind in txt svg; do
        if [ -e "$work/$name.linux.$kind" ] || [ -e "$work/$name.windows.$kind" ]; then
            cmp -s "$work/$name.linux.$kind" "$work/$name.windows.$kind" ||
                fail "$name: the .$kind outputs differ ($work/$name.*.$kind)"
        fi
    done
    rm -f "$work/$name".*
    compared=$((compared + 1))
}

bounds=("0.000001 1" "0.1 5" "1 50" "0.5 1000")
for drawing in "$corpus"/*.txt; do
    [ "$(basename "$drawing")" = README.md ] && continue
    for pair in "${bounds[@]}"; do
        read -r min max <<<"$pair"
        compare "$drawing" "$min" "$max" "$(basename "$drawing" .txt)-$min-$max"
    done
done
echo "wine_suite: corpus: $compared runs identical"

before=$compared
for seed in 1 2 3 4 5 6 7 8; do
    "$linux/bench/make_drawing" "$seed" 300 200 300 "$work/generated-$seed.txt"
    for pair in "0.000001 1" "0.5 20"; do
        read -r min max <<<"$pair"
        compare "$work/generated-$seed.txt" "$min" "$max" "generated-$seed-$min-$max"
    done
done
"$linux/bench/make_drawing" 9 6000 1000 1500 "$work/generated-large.txt"
compare "$work/generated-large.txt" 0.000001 1 generated-large
echo "wine_suite: generated drawings: $((compared - before)) runs identical"

# The DXF drawings: the same output file (the input with the added lines) and picture, and the
# same exit code for those refused.
before=$compared
for drawing in "$here/../fixtures/dxf"/*.dxf "$here/../fixtures/dxf/librecad"/*.dxf; do
    for pair in "0.000001 1" "0.1 5"; do
        read -r min max <<<"$pair"
        compare "$drawing" "$min" "$max" "dxf-$(basename "$drawing" .dxf)-$min-$max"
    done
done
echo "wine_suite: DXF drawings: $((compared - before)) runs identical"
# The example commands, built by mingw-w64 against the installed Windows package, answer as
# their Linux builds must (the README's command, centre_marks, is built on Linux alone).
# $1 the command, beside the drawing $2 in the folder $3, as the host runs it.
answer() {
    cp "$2" "$3/JWC_TEMP.TXT"
    wine "$3/$1.exe" >/dev/null 2>"$3/messages"
}
answered=0
while read -r name command drawing; do
    case $command in centre_marks*) continue ;; esac
    program="$windows/examples/$command.exe"
    [ -e "$program" ] || fail "$program is not built"
    folder="$work/commands/$name"
    mkdir -p "$folder"
    cp "$program" "$folder/"
    status=0
    answer "$command" "$corpus/$drawing" "$folder" || status=$?
    if [ "$status" -gt 1 ]; then  # not the command's own 1: wine's, as with gapfill above
        echo "wine_suite: $name: wine ended with $status, run again" >&2
        status=0
        answer "$command" "$corpus/$drawing" "$folder" || status=$?
    fi
    if [ "$status" != 0 ]; then
        sed 's/^/    /' "$folder/messages" >&2
        fail "$name: $command.exe ended with $status under wine"
    fi
    cmp -s "$folder/JWC_TEMP.TXT" "$here/../fixtures/commands/$name.txt" ||
        fail "$name: $command.exe answers other bytes than tests/fixtures/commands/$name.txt"
    answered=$((answered + 1))
done < <(grep -v '^#' "$here/../package/answers.txt")
echo "wine_suite: example commands: $answered answers as expected"
echo "wine_suite: all passed"
