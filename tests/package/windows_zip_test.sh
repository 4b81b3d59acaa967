#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows zip as a user gets it: named with the project's version, it holds exactly the two
# programs, the licence and the guide (Windows texts: CR LF, the guide UTF-8 with a byte-order
# mark); unpacked into a fresh folder, g513.exe there passes the dialog suite's first case under
# wine (tests/app/wine_test.sh lends its helpers) and gapfill.exe answers --version with the
# project's version, the version g513.exe's file properties show.
#
# Usage: tests/package/windows_zip_test.sh WINDOWS_BUILD OUTPUT_FOLDER
# (the zip in WINDOWS_BUILD/zip/, as `make windows-zip` leaves it)
set -euo pipefail

windows=$(realpath "$1")
zip_out=$(mkdir -p "$2" && realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)

zip_fail() {
    echo "windows_zip: FAIL: $*" >&2
    exit 1
}

# The project's version, as the build configured CPack with it.
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$windows/CPackConfig.cmake")
[ -n "$version" ] || zip_fail "no version in $windows/CPackConfig.cmake"
zip="$windows/zip/g513-$version-win64.zip"
[ -f "$zip" ] || zip_fail "no $(basename "$zip") in $windows/zip: $(ls "$windows/zip" 2>&1)"

expected=$'LICENSE.txt\nREADME-ja.txt\ng513.exe\ngapfill.exe'
listed=$(cmake -E tar tf "$zip" | LC_ALL=C sort)
[ "$listed" = "$expected" ] || zip_fail "the zip holds"$'\n'"$listed"$'\n'"instead of"$'\n'"$expected"

unpacked="$zip_out/unpacked"
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")

# Every line of a Windows text ends in CR LF.
crlf_only() {
    ! LC_ALL=C grep -q $'[^\r]$\|^$' "$1" || zip_fail "$(basename "$1") has a line not ended by CR LF"
}
guide="$unpacked/README-ja.txt"
[ "$(head -c 3 "$guide" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    zip_fail "README-ja.txt does not begin with the UTF-8 byte-order mark"
iconv -f UTF-8 -t UTF-8 "$guide" >/dev/null || zip_fail "README-ja.txt is not UTF-8"
crlf_only "$guide"
head -n 1 "$guide" | grep -qF "g513 $version" || zip_fail "README-ja.txt does not name version $version"
crlf_only "$unpacked/LICENSE.txt"
cmp -s <(tr -d '\r' <"$unpacked/LICENSE.txt" | head -n "$(wc -l <"$source_root/LICENSE")") \
    "$source_root/LICENSE" || zip_fail "LICENSE.txt does not begin with the project's LICENSE"

# The version g513.exe's file properties show.
for field in FileVersion ProductVersion; do
    shown=$(strings -el "$unpacked/g513.exe" | grep -x -A1 "$field" | tail -n 1)
    [ "$shown" = "$version.0" ] || zip_fail "g513.exe's $field is \"$shown\", not $version.0"
done

# shellcheck source=../app/wine_test.sh
source "$source_root/tests/app/wine_test.sh" "$unpacked/g513.exe" "$zip_out" \
    "$windows/tests/app/dialog_probe.exe"
start_display
prepare_prefix 96
confirm_case 96 "$zip_out/dialog.png" "$unpacked"

answer=$(wine "$unpacked/gapfill.exe" --version 2>/dev/null | tr -d '\r')
[ "$answer" = "gapfill $version" ] || zip_fail "gapfill.exe --version says \"$answer\""

echo "windows_zip: $(basename "$zip") holds the four files; g513.exe fills the gap and" \
    "gapfill.exe says version $version"
