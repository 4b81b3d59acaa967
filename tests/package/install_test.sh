#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The package as a command's author uses it: installs BUILD into a fresh prefix (or takes the
# package installed under PREFIX already, as the Debian package test does), builds against it
# alone (CMake package and pkg-config) the example commands, the command of the README and one
# translation unit per installed header, then runs the commands on real drawings as the host
# would (the exchange file beside the program) and compares each answer, byte for byte, with
# the one expected.
#
# Usage: tests/package/install_test.sh BUILD|--installed=PREFIX WORK CXX CXX_FLAGS VERSION
set -euo pipefail

installed=""
case $1 in
--installed=*) installed=${1#--installed=} ;;
*) build=$(realpath "$1") ;;
esac
work=$2
cxx=$3
flags=$4
version=$5
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
corpus="$source_root/tests/fixtures/corpus"
expected="$source_root/tests/fixtures/commands"

fail() {
    echo "package_install: FAIL: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
if [ -n "$installed" ]; then
    prefix=$installed
else
    prefix="$work/prefix"
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
        fail "install (see $work/install.log)"
fi

# The README's command: its first C++ block and its first CMake block, under the heading of the
# section that shows it.
readme_command="$work/readme_command"
mkdir -p "$readme_command"
section=$(awk '/^## /{inside = ($0 == "## Writing your own external command")} inside' \
    "$source_root/README.md")
block() {  # the first fenced block of language $1 in the section
    awk -v fence="\`\`\`$1" '$0 == fence {on = 1; next} on && /^```/ {exit} on' <<<"$section"
}
block cpp >"$readme_command/centre_marks.cpp"
block cmake >"$readme_command/CMakeLists.txt"
[ -s "$readme_command/centre_marks.cpp" ] || fail "no C++ block in the README's section"
[ -s "$readme_command/CMakeLists.txt" ] || fail "no CMake block in the README's section"

cmake -S "$here/consumer" -B "$work/consumer" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_PREFIX_PATH="$prefix" \
    -DG513_PREFIX="$prefix" -DG513_EXPECTED_VERSION="$version" \
    -DG513_EXAMPLES="$source_root/examples/commands" -DG513_README_COMMAND="$readme_command" \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "configure"; }
cmake --build "$work/consumer" --parallel 2 >"$work/build.log" 2>&1 ||
    { tail -n 60 "$work/build.log" >&2; fail "build against the package"; }

# The same command through the pkg-config file.
pc=""
for candidate in "$prefix"/lib/pkgconfig/g513.pc "$prefix"/lib/*/pkgconfig/g513.pc; do
    [ -f "$candidate" ] && pc=$candidate && break
done
[ -n "$pc" ] || fail "no g513.pc installed under $prefix/lib"
[ "$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --modversion g513)" = "$version" ] ||
    fail "g513.pc does not give version $version"
# shellcheck disable=SC2046,SC2086  # the flags are words
"$cxx" -std=c++20 $flags "$readme_command/centre_marks.cpp" -o "$work/centre_marks_pc" \
    $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs g513) ||
    fail "the README's command built with pkg-config"

program() {  # the built program named $1
    local found="$work/$1"
    [ -x "$found" ] || found=$(find "$work/consumer" -type f -name "$1" -perm -u+x -print -quit)
    [ -n "$found" ] || fail "$1 was not built"
    echo "$found"
}

# Runs program $1 as the host does, on the exchange file $2, in a folder of its own named $3;
# the answer is left in that folder's JWC_TEMP.TXT.
answer() {
    local folder="$work/runs/$3"
    mkdir -p "$folder"
    cp "$1" "$folder/"
    cp "$2" "$folder/JWC_TEMP.TXT"
    "$folder/$(basename "$1")" || fail "$3: exit code $?"
}

checked=0
while read -r name command drawing; do
    binary=$(program "$command")
    answer "$binary" "$corpus/$drawing" "$name.$command"
    cmp "$work/runs/$name.$command/JWC_TEMP.TXT" "$expected/$name.txt" ||
        fail "$name: $command on $drawing answers other bytes than $expected/$name.txt"
    checked=$((checked + 1))
done < <(grep -v '^#' "$here/answers.txt")

# A selection with nothing to bound gets the empty answer; a missing exchange file is reported
# and no file is made.
printf 'lg0\r\nly0\r\n' >"$work/nothing.txt"
binary=$(program bounding_rectangle)
answer "$binary" "$work/nothing.txt" nothing_to_bound
[ "$(cat "$work/runs/nothing_to_bound/JWC_TEMP.TXT")" = $'hq\r' ] ||
    fail "a selection with nothing to bound is not answered with hq"
for command in bounding_rectangle reemit_on_layer; do
    binary=$(program "$command")
    mkdir -p "$work/runs/missing_$command"
    cp "$binary" "$work/runs/missing_$command/"
    if "$work/runs/missing_$command/$command" 2>/dev/null; then
        fail "$command succeeds without an exchange file"
    fi
    [ ! -e "$work/runs/missing_$command/JWC_TEMP.TXT" ] || fail "$command made an exchange file"
done

echo "package_install: $checked answers as expected, headers compiled alone: $(
    find "$work/consumer/headers" -name '*.cpp' | wc -l)"
