#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The licence line at the top of the project's own source files: every tracked C++ file (with the
# resource script) opens with "// SPDX-License-Identifier: MIT", every CMake, shell, Python and
# pkg-config file, the Makefile and every script with a "#!" line with "# SPDX-License-Identifier:
# MIT" (after the "#!" line). Data, fixtures and documents carry none; the corpus fixtures keep
# their own licence, stated beside them.
#
# Lists the files that lack the line and fails; with --add, puts the line into each of them.
# Skipped (exit 77) outside a git checkout, where the tracked files are not known.
#
# Usage: tests/licence/spdx_lines.sh [--add] SOURCE_ROOT
set -euo pipefail

add=no
if [ "${1-}" = --add ]; then
    add=yes
    shift
fi
root=$1
licence="SPDX-License-Identifier: MIT"

command -v git >/dev/null || { echo "spdx_lines: skipped: no git"; exit 77; }
git -C "$root" rev-parse --git-dir >/dev/null 2>&1 ||
    { echo "spdx_lines: skipped: $root is not a git checkout"; exit 77; }

# Sets `comment` to what opens the licence line of file $1, whose first line is $2; empty for a
# file that is not source.
comment_of() {
    comment=""
    case $1 in
    *.cpp | *.h | *.rc) comment="//" ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.cmake.in | *.pc.in) comment="#" ;;
    *.sh | *.bash | *.py | Makefile | */Makefile) comment="#" ;;
    *) [[ $2 != '#!'* ]] || comment="#" ;;
    esac
}

cd "$root"
lacking=()
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue
    first="" second=""
    { IFS= read -r first || true; IFS= read -r second || true; } <"$file" 2>/dev/null
    comment_of "$file" "$first"
    [ -n "$comment" ] || continue
    line="$comment $licence"
    if [[ $first == '#!'* ]]; then
        [ "$second" = "$line" ] && continue
        [ $add = no ] || sed -i "1a $line" "$file"
    else
        [ "$first" = "$line" ] && continue
        [ $add = no ] || sed -i "1i $line" "$file"
    fi
    lacking+=("$file")
done < <(git ls-files -z)

if [ $add = yes ]; then
    echo "spdx_lines: the licence line added to ${#lacking[@]} files"
elif [ ${#lacking[@]} -gt 0 ]; then
    echo "spdx_lines: FAIL: ${#lacking[@]} source files lack \"$licence\" at the top:" >&2
    printf '  %s\n' "${lacking[@]}" >&2
    echo "(tests/licence/spdx_lines.sh --add . puts it in)" >&2
    exit 1
else
    echo "spdx_lines: every source file carries the licence line"
fi
