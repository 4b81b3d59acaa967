# SPDX-License-Identifier: MIT
# Bash completion for gapfill. The options, and which of them take a value, are read from
# `gapfill --help` of the command being completed, so that the completion never lists other
# options than the program has. FILE completes to exchange files (*.txt), DXF drawings (*.dxf)
# and folders.

# The options in the help of the gapfill at $1, one a line, each with the placeholder of its
# value if it takes one: "--min TEXT", "--algorithm indexed|reference", "--stats".
_gapfill_options() {
    "$1" --help 2>/dev/null |
        sed -n 's/^ \{1,6\}\(--[a-z][a-z0-9-]*\)\( [^ -][^ ]*\)\{0,1\}\( .*\)\{0,1\}$/\1\2/p'
}

# Sets COMPREPLY to the folders and the files of the given extensions that begin with $1; all
# files when no extension is given.
_gapfill_files() {
    local prefix=$1 path extension
    shift
    mapfile -t COMPREPLY < <(compgen -d -- "$prefix")
    while IFS= read -r path; do
        [ -d "$path" ] && continue
        for extension in "${@:-${path##*.}}"; do
            [ "${path##*.}" = "$extension" ] && COMPREPLY+=("$path") && break
        done
    done < <(compgen -f -- "$prefix")
    compopt -o filenames 2>/dev/null || true
}

_gapfill() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev_index=$((COMP_CWORD - 1))
    local prev=${COMP_WORDS[prev_index]}
    COMPREPLY=()

    # "--name=value": the shell splits it at "=" (COMP_WORDBREAKS), or hands it over whole.
    if [ "$cur" = = ]; then
        prev=${COMP_WORDS[prev_index]}
        cur=""
    elif [ "$prev" = = ] && [ "$prev_index" -gt 0 ]; then
        prev=${COMP_WORDS[prev_index - 1]}
    elif [[ $cur == --*=* ]]; then
        prev=${cur%%=*}
        cur=${cur#*=}
    fi

    local options option placeholder
    options=$(_gapfill_options "${COMP_WORDS[0]}")

    # The value of an option: its choices, a path, or nothing to offer (a number, a text).
    while read -r option placeholder; do
        [ "$option" = "$prev" ] && [ -n "$placeholder" ] || continue
        case $placeholder in
        *'|'*) mapfile -t COMPREPLY < <(compgen -W "${placeholder//|/ }" -- "$cur") ;;
        PATH) _gapfill_files "$cur" ;;
        esac
        return 0
    done <<<"$options"

    local word ended=no
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        [ "$word" = -- ] && ended=yes
    done
    if [ $ended = no ] && [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(cut -d ' ' -f 1 <<<"$options")" -- "$cur")
        return 0
    fi
    _gapfill_files "$cur" txt TXT dxf DXF
}

complete -F _gapfill gapfill
