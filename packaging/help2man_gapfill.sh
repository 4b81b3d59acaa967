#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# gapfill as help2man reads it, for the manual page (G513_GAPFILL names the program): --version
# as it is; --help with the synopsis joined into one "Usage:" line and the exit codes under a
# section of their own ("*Exit status*"), the two shapes help2man turns into SYNOPSIS and
# EXIT STATUS. The text is otherwise the program's own, so the page says what --help says.
set -euo pipefail
[ -x "${G513_GAPFILL-}" ] || { echo "help2man_gapfill: G513_GAPFILL names no program" >&2; exit 2; }
[ "${1-}" = --help ] || exec "$G513_GAPFILL" "$@"

"$G513_GAPFILL" --help | awk '
    function end_synopsis() { if (synopsis != "") print synopsis; synopsis = "" }
    NR == 1 && /^[Uu]sage: / { synopsis = "Usage: " substr($0, 8); next }
    synopsis != "" && /^ +[^ ]/ { sub(/^ +/, ""); synopsis = synopsis " " $0; next }
    { end_synopsis() }
    # "Exit codes (a note):" becomes the section, and the note a sentence of it.
    /^Exit codes( \(.*\))?:$/ {
        print "*Exit status*"
        note = $0
        if (sub(/^Exit codes \(/, "", note) && sub(/\):$/, "", note))
            print toupper(substr(note, 1, 1)) substr(note, 2) "."
        print ""
        next
    }
    { print }
    END { end_synopsis() }
'
