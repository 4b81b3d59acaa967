#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages as a user gets them: CPack builds gapfill and libg513-dev from BUILD,
# named with the project's version, and lintian finds no error in them; dpkg installs them into
# this machine, where gapfill answers --version from /usr/bin, man finds its page, and the
# package test (install_test.sh) builds its commands against the installed libg513-dev alone
# and checks their answers; dpkg removes them and no file of theirs is left.
#
# It changes the machine, so it runs only as root where dpkg is, one run at a time, and never
# over packages of these names or files they would replace; otherwise it is skipped (exit 77).
#
# Usage: tests/package/deb_test.sh BUILD WORK CXX CXX_FLAGS VERSION
set -euo pipefail

build=$(realpath "$1")
work=$2
cxx=$3
flags=$4
version=$5
here=$(cd "$(dirname "$0")" && pwd)
packages=(gapfill libg513-dev)

skip() {
    echo "package_deb: skipped: $*"
    exit 77
}
fail() {
    echo "package_deb: FAIL: $*" >&2
    exit 1
}

command -v dpkg >/dev/null || skip "no dpkg on this machine"
[ "$(id -u)" = 0 ] || skip "installing packages needs root"
for tool in cpack dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev lintian:lintian man:man-db flock:util-linux; do
    command -v "${tool%%:*}" >/dev/null || fail "${tool%%:*} is missing (Debian package ${tool#*:})"
done

exec 9>"${TMPDIR:-/tmp}/g513-package-deb.lock"
flock 9

is_installed() {
    [ "$(dpkg-query -W -f '${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}
for package in "${packages[@]}"; do
    ! is_installed "$package" ||
        skip "$package is installed on this machine already; the test does not replace it"
done

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
    { tail -n 30 "$work/cpack.log" >&2; fail "cpack"; }
architecture=$(dpkg --print-architecture)
debs=()
for package in "${packages[@]}"; do
    deb="$work/cpack/${package}_${version}_$architecture.deb"
    [ -f "$deb" ] || fail "no $(basename "$deb"); made: $(cd "$work/cpack" && ls ./*.deb)"
    [ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "$deb is not package $package"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb is not version $version"
    debs+=("$deb")
done
[ "$(find "$work/cpack" -maxdepth 1 -name '*.deb' | wc -l)" = ${#debs[@]} ] ||
    fail "cpack made other packages than ${packages[*]}"
[[ $(dpkg-deb -f "${debs[0]}" Depends) == *libc6* ]] || fail "gapfill has no dependencies found"

lintian --fail-on error "${debs[@]}" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian reports errors"; }

# What the packages hold: the files (and links), and the folders.
for deb in "${debs[@]}"; do
    dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^/*$'
done | LC_ALL=C sort -u >"$work/paths"
while read -r path; do
    [ -d "$path" ] && continue
    [ ! -e "$path" ] && [ ! -L "$path" ] || skip "$path is on this machine already"
done <"$work/paths"

remove_packages() {
    local package
    for package in "${packages[@]}"; do
        ! is_installed "$package" || dpkg -r "$package" >>"$work/dpkg.log" 2>&1 || true
    done
}
trap remove_packages EXIT
dpkg -i "${debs[@]}" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -i"; }

answer=$(/usr/bin/gapfill --version) || fail "/usr/bin/gapfill --version failed"
[ "$answer" = "gapfill $version" ] || fail "/usr/bin/gapfill --version says \"$answer\""
[ "$(man -w gapfill)" = /usr/share/man/man1/gapfill.1.gz ] ||
    fail "man -w gapfill does not find /usr/share/man/man1/gapfill.1.gz"
for file in /usr/share/bash-completion/completions/gapfill /usr/share/doc/gapfill/README.md \
    /usr/share/doc/gapfill/copyright /usr/share/doc/libg513-dev/copyright; do
    [ -f "$file" ] || fail "$file is not installed"
done
bash "$here/install_test.sh" --installed=/usr "$work/installed" "$cxx" "$flags" "$version" ||
    fail "the commands built against the installed libg513-dev"

dpkg -r "${packages[@]}" >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -r"; }
for package in "${packages[@]}"; do
    ! is_installed "$package" || fail "$package is still installed"
done
# Left over: a file or link of the packages, or a folder of theirs that no other package owns
# and nothing else fills.
left=()
while read -r path; do
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        [ -z "$(ls -A "$path")" ] && ! dpkg-query -S "$path" >/dev/null 2>&1 && left+=("$path")
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done <"$work/paths"
[ ${#left[@]} = 0 ] || fail "left after dpkg -r: ${left[*]}"

echo "package_deb: $(cd "$work/cpack" && echo ./*.deb) built, lintian clean, installed," \
    "answered, removed with nothing left ($(wc -l <"$work/paths") paths)"
