#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page made at build time from `gapfill --help`: it has the sections a reader looks
# for, and its synopsis, options, exit codes and examples are those of the help it was made
# from; man renders it without a warning.
#
# Usage: tests/package/manual_page_test.sh GAPFILL PAGE
set -euo pipefail

gapfill=$1
page=$2

fail() {
    echo "manual_page: FAIL: $*" >&2
    exit 1
}

[ -f "$page" ] || fail "$page was not made"
help=$("$gapfill" --help)

# The text of section $1 of the page, without roff's font changes and with "\-" as "-".
section() {
    awk -v name="$1" '/^\.SH / { gsub(/"/, ""); on = (substr($0, 5) == name); next } on' "$page" |
        sed -e 's/\\f[A-Z]//g' -e 's/\\[,/]//g' -e 's/\\-/-/g'
}
for name in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES; do
    [ -n "$(section "$name")" ] || fail "no section $name"
done

synopsis=$(section SYNOPSIS)
while read -r option; do
    grep -qF -- "[$option" <<<"$synopsis" || fail "the synopsis lacks $option"
done < <(awk '/^$/ { exit } 1' <<<"$help" | grep -o -- '--[a-z][a-z0-9-]*')

options=$(sed -n 's/^ \{1,6\}\(--[a-z][a-z0-9-]*\).*/\1/p' <<<"$help")
[ -n "$options" ] || fail "no option found in gapfill --help"
described=$(section DESCRIPTION)
while read -r option; do
    grep -q -- "^$option\( \|$\)" <<<"$described" || fail "the page does not describe $option"
done <<<"$options"

status=$(section "EXIT STATUS")
codes=$(awk '/^Exit codes/ { on = 1; next } on && /^$/ { exit } on' <<<"$help")
[ -n "$codes" ] || fail "no exit codes found in gapfill --help"
while read -r code text; do
    grep -qx "$code" <<<"$status" || fail "EXIT STATUS lacks code $code"
    grep -qxF -- "$text" <<<"$status" || fail "EXIT STATUS lacks \"$text\""
done <<<"$codes"

examples=$(section EXAMPLES)
while read -r example; do
    grep -qxF -- "$example" <<<"$examples" || fail "EXAMPLES lacks \"$example\""
done < <(awk '/^Examples:/ { on = 1; next } on' <<<"$help" | sed -n 's/^  \(gapfill .*\)/\1/p')

if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns: $warnings"
else
    echo "manual_page: man is not installed: the page's rendering is not checked"
fi
echo "manual_page: $(wc -l <<<"$options") options, $(wc -l <<<"$codes") exit codes and the" \
    "examples of gapfill --help are in the page"
