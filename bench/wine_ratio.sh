#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# gapfill.exe under wine against the Linux gapfill on the 100,000-element drawing: whole runs,
# wine's start-up included, the two taking turns; prints the median of each and of the ratio.
#
# Usage: bench/wine_ratio.sh LINUX_BUILD WINDOWS_BUILD [RUNS]
set -euo pipefail

linux=$(realpath "$1")
windows=$(realpath "$2")
runs=${3:-7}
for program in "$linux/cli/gapfill" "$linux/bench/make_drawing" "$windows/gapfill.exe"; do
    [ -x "$program" ] || { echo "wine_ratio: $program is not built" >&2; exit 2; }
done
command -v wine >/dev/null || { echo "wine_ratio: wine is missing" >&2; exit 2; }

work=$(mktemp -d)
export WINEPREFIX="$work/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
unset DISPLAY
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
# A running wine, as on a desktop where wine is in use: the server and the prefix exist.
wineserver -p
timeout 300 wineboot -i >/dev/null 2>&1

# The drawing of the gap-filling benchmark's 100,000-element row (lines, circles, arcs).
"$linux/bench/make_drawing" 100007 83334 8333 8333 "$work/drawing.txt"

seconds() {  # wall time of the command, in seconds
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", (e - s) / 1e9 }'
}

linux_times=()
wine_times=()
ratios=()
"$linux/cli/gapfill" --quiet --output "$work/linux.txt" "$work/drawing.txt"  # warm-up
wine "$windows/gapfill.exe" --quiet --output "$work/windows.txt" "$work/drawing.txt" \
    >/dev/null 2>&1
for ((i = 0; i < runs; i++)); do
    l=$(seconds "$linux/cli/gapfill" --quiet --output "$work/linux.txt" "$work/drawing.txt")
    w=$(seconds wine "$windows/gapfill.exe" --quiet --output "$work/windows.txt" \
        "$work/drawing.txt")
    linux_times+=("$l")
    wine_times+=("$w")
    ratios+=("$(awk -v w="$w" -v l="$l" 'BEGIN { printf "%.4f", w / l }')")
done
cmp -s "$work/linux.txt" "$work/windows.txt" || { echo "wine_ratio: the responses differ" >&2; exit 1; }

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "gapfill.exe under wine vs Linux gapfill, 100,000 elements, $runs runs each, taking turns:"
echo "  Linux $(median "${linux_times[@]}") s, wine $(median "${wine_times[@]}") s (medians);" \
    "ratio wine/Linux $(median "${ratios[@]}") (median of the pairs; goal at most 1.5)"
