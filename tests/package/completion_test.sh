#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completion of gapfill, run as bash runs it on a command line: the options are those
# of the program's --help (every one its synopsis names, with --help and --version), an option's
# value completes to its choices or to paths, and FILE to exchange files, DXF drawings and
# folders.
#
# Usage: tests/package/completion_test.sh GAPFILL COMPLETION_SCRIPT WORK
set -euo pipefail

gapfill=$(realpath "$1")
completion=$(realpath "$2")
work=$3

failures=0
fail() {
    echo "completion: FAIL: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work/sub folder"
cd "$work"
touch plan.txt PLAN2.TXT part.dxf PART2.DXF picture.svg notes.md "with space.txt" ./-odd.txt \
    "plan*.txt"

# shellcheck source=../../packaging/gapfill-completion.bash
source "$completion"

# The completions of the last of the words, one a line, sorted, as bash offers them when the
# line holds the words.
complete_words() {
    COMP_WORDS=("$gapfill" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _gapfill
    [ ${#COMPREPLY[@]} = 0 ] || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}
expect() {  # expected completions ("|" between them), then the words
    local expected=$1
    shift
    local got
    got=$(complete_words "$@" | paste -sd '|')
    [ "$got" = "$expected" ] || fail "[$*]: \"$got\", expected \"$expected\""
}

# Every option the synopsis names, and --help and --version: the options of the help.
synopsis_options=$({
    "$gapfill" --help | awk '/^$/ { exit } 1' | grep -o -- '--[a-z][a-z0-9-]*'
    printf '%s\n' --help --version
} | LC_ALL=C sort -u | paste -sd '|')
expect "$synopsis_options" --
expect "$synopsis_options" plan.txt -
expect --algorithm --al
expect "indexed|reference" --algorithm ""
expect reference --algorithm r
expect "indexed|reference" --algorithm = ""
expect reference --algorithm=r
expect "" --min ""
expect "" --max=
expect "" --stats --nothing-like-this

files="-odd.txt|PART2.DXF|PLAN2.TXT|part.dxf|plan*.txt|plan.txt|sub folder|with space.txt"
expect "$files" ""
expect "$files" --min 0.1 --max 2 ""
expect "-odd.txt|PART2.DXF|PLAN2.TXT|notes.md|part.dxf|picture.svg|plan*.txt|plan.txt|sub folder|with space.txt" \
    --output ""
expect "picture.svg" --svg pic
expect "sub folder" --stats su
expect "-odd.txt" -- -
expect "PART2.DXF|PLAN2.TXT" P
expect "plan*.txt|plan.txt" plan

[ $failures = 0 ] || exit 1
echo "completion: options from gapfill --help, their values and FILE as expected"
