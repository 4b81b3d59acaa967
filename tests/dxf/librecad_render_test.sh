#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# LibreCAD, a real CAD program, renders drawings gapfill wrote: a few outputs (R2018 written by
# ezdxf, R12 without handles, LibreCAD's own R2007) go through `librecad dxf2pdf` headless and
# `pdftoppm`; each must render without error, and show more red (the new layer's colour) than
# the input rendered the same way. The pictures stay in OUTPUT_FOLDER for the eye. Without
# LibreCAD or pdftoppm the test is skipped (exit 77).
#
# Usage: tests/dxf/librecad_render_test.sh GAPFILL FIXTURES_FOLDER OUTPUT_FOLDER
set -euo pipefail

gapfill=$1
fixtures=$2
out=$3

for tool in librecad pdftoppm python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "librecad_render: $tool is not installed (Debian librecad, poppler-utils): skipped"
        exit 77
    fi
done
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
rm -rf "$out"
mkdir -p "$out"

fail() {
    echo "librecad_render: FAIL: $*" >&2
    exit 1
}

# Renders $out/$1.dxf into $1.pdf and $1.png beside it, and prints how many of its pixels
# are red.
render() {
    local name=$1
    if ! timeout 300 librecad dxf2pdf -a -t "$out" "$out/$name.dxf" >"$out/$name.log" 2>&1; then
        cat "$out/$name.log" >&2
        fail "librecad cannot render $name.dxf"
    fi
    [ -s "$out/$name.pdf" ] || fail "librecad wrote no PDF of $name.dxf"
    pdftoppm -r 50 -png -singlefile "$out/$name.pdf" "$out/$name"
    pdftoppm -r 50 -singlefile "$out/$name.pdf" "$out/$name"
    python3 - "$out/$name.ppm" <<'PYTHON'
import sys
data = open(sys.argv[1], "rb").read()
fields = data.split(maxsplit=4)
width, height = int(fields[1]), int(fields[2])
pixels = fields[4][: width * height * 3]
print(sum(1 for k in range(0, len(pixels), 3)
          if pixels[k] > 150 and pixels[k + 1] < 100 and pixels[k + 2] < 100))
PYTHON
}

for fixture in ezdxf_r2018.dxf r12_without_handles.dxf librecad/elektro_motor__gen2.dxf; do
    name=$(basename "$fixture" .dxf)
    "$gapfill" --quiet --max 5 --output "$out/$name.filled.dxf" "$fixtures/$fixture" ||
        fail "gapfill on $fixture"
    cp "$fixtures/$fixture" "$out/$name.dxf"
    before=$(render "$name")
    after=$(render "$name.filled")
    [ "$after" -gt "$before" ] ||
        fail "$name: no new red in LibreCAD's picture ($before red pixels before, $after after)"
    echo "librecad_render: $name: rendered, $before red pixels before, $after after"
done
echo "librecad_render: pictures in $out"
