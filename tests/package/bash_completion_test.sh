#!/usr/bin/env bash
# The bash completion of quivenal and regrid, driven as bash drives it on a TAB: host options
# from --help, keywords in capitals with MAPn from the maps on the data path, and file names
# after --snapshot, --script and --data.
# Usage: bash_completion_test.sh COMPLETION_FILE BUILD_DIR KEYWORD_TABLE_SOURCE
set -uo pipefail
completion=$1 build=$2 keyword_table=$3
source /usr/share/bash-completion/bash_completion
source "$completion"
PATH=$build:$PATH
# compopt acts only inside a completion that bash itself started.
compopt() { :; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/here/pictures" "$scratch/data" "$scratch/other" "$scratch/config/quivenal" \
    "$scratch/home/.config/quivenal"
touch "$scratch/here/Map7.EGA" "$scratch/here/map12.ega" "$scratch/here/Map0.EGA" \
    "$scratch/here/Map7.bak" "$scratch/here/old.png" "$scratch/here/notes.txt" \
    "$scratch/data/MAP3.EGA" "$scratch/other/Map40.EGA" "$scratch/config/quivenal/Map55.EGA" \
    "$scratch/home/.config/quivenal/Map66.EGA"
cd "$scratch/here" || exit 1
export QUIVENAL_DATA=$scratch/data HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config

# The words bash offers for LINE with the cursor at its end, sorted, on one line.
complete_line() {
    local line=$1
    COMP_LINE=$line COMP_POINT=${#line}
    # bash breaks words at blanks and at "=", which it keeps as a word of its own.
    read -r -a COMP_WORDS <<<"${line//=/ = }"
    [[ $line == *' ' || $line == *= ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    local function
    function=$(complete -p "${COMP_WORDS[0]}" | sed -E 's/.*-F ([^ ]+).*/\1/')
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

failures=0
expect() {
    local line=$1 wanted=$2 got
    got=$(complete_line "$line")
    [[ $got == "$wanted" ]] || {
        echo "FAIL: '$line<TAB>' offers '$got', expected '$wanted'" >&2
        failures=$((failures + 1))
    }
}

expect "quivenal --snap" "--snapshot="
expect "quivenal --fpu=802" "80287"
expect "quivenal --snapshot=" "old.png pictures"
expect "quivenal --script=n" "notes.txt"
expect "quivenal --data=p" "pictures"
expect "quivenal ma" "MAINMAP MAP MAP12 MAP3 MAP55 MAP7 MARK"
expect "quivenal --data=$scratch/other MAP" "MAP MAP12 MAP40 MAP55 MAP7"
expect "quivenal --data= MAP" "MAP MAP12 MAP55 MAP7"
# The user's folder is ~/.config/quivenal when XDG_CONFIG_HOME is unset or relative.
XDG_CONFIG_HOME=config expect "quivenal --data= MAP" "MAP MAP12 MAP66 MAP7"
XDG_CONFIG_HOME= expect "quivenal --data= MAP" "MAP MAP12 MAP66 MAP7"
expect "quivenal MAP4 no" "NOCITY NOCOPY NOLINE NOMAP NOMARK NOMOON NONE NORAM NORM NOTWILIGHT"
expect "quivenal pre" "PRECISE"
expect "quivenal tz" "TZLOCAL"
expect "regrid --sh" "--show"
expect "regrid --show M" "Map0.EGA Map7.EGA Map7.bak"

# Every option of the table that --help lists ("  --NAME" or "  --NAME=ARG") is offered after
# "--", and one whose argument is a file or a folder (FILE, FILE.png, DIR) completes names of
# the current directory.
for program in quivenal regrid; do
    offered=" $(complete_line "$program --") "
    rows=$("$build/$program" --help | grep -oE '^  --[a-z][a-z-]*(=[^ ]*)?' | tr -d ' ')
    [[ $rows ]] || {
        echo "FAIL: $program --help lists no options" >&2
        failures=$((failures + 1))
    }
    for row in $rows; do
        option=${row%%=*}
        [[ $row == *=* ]] && option+==
        [[ $offered == *" $option "* ]] || {
            echo "FAIL: '$program --<TAB>' does not offer $option" >&2
            failures=$((failures + 1))
        }
        [[ $row =~ =(FILE|DIR) ]] || continue
        names=$(complete_line "$program ${row%%=*}=")
        [[ $names ]] || {
            echo "FAIL: '$program ${row%%=*}=<TAB>' offers no file names" >&2
            failures=$((failures + 1))
        }
        for name in $names; do
            [[ -e $name ]] || {
                echo "FAIL: '$program ${row%%=*}=<TAB>' offers $name, which is no file here" >&2
                failures=$((failures + 1))
            }
        done
    done
done

# Every keyword of the table is offered ("?" aside, which the shell would take as a pattern;
# TZ on the command line takes no name, so it is offered as TZLOCAL).
offered=" $(complete_line "quivenal ") "
for keyword in $(grep -oE '\{"[A-Z]+", Match::' "$keyword_table" | cut -d'"' -f2); do
    [[ $keyword == TZ ]] && keyword=TZLOCAL
    [[ $offered == *" $keyword "* ]] || {
        echo "FAIL: 'quivenal <TAB>' does not offer the keyword $keyword" >&2
        failures=$((failures + 1))
    }
done

[ "$failures" -eq 0 ] || exit 1
echo "bash completion: as expected"
