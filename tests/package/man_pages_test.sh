#!/usr/bin/env bash
# The manual pages pass mandoc's lint at warning level, each program's page has an entry for
# every option that its --help lists (a row "  --NAME" or "  --NAME=ARG" of its table of
# options, and any option its synopsis names), and quivenal's page one for every keyword of
# its table.
# Usage: man_pages_test.sh MAN_DIR BUILD_DIR KEYWORD_TABLE_SOURCE
set -euo pipefail
man_dir=$1 build=$2 keyword_table=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for page in "$man_dir"/quivenal.1 "$man_dir"/regrid.1 "$man_dir"/quivenal.dat.5; do
    if ! report=$(mandoc -T lint -W warning "$page" 2>&1); then
        fail "$page: mandoc reports:"
        echo "$report" >&2
    fi
done

# The page as a reader sees it: plain text, overstrikes removed.
rendered() { mandoc -T ascii "$1" | sed 's/.\x08//g'; }

for program in quivenal regrid; do
    help=$("$build/$program" --help)
    text=$(rendered "$man_dir/$program.1")
    rows=$(sed -n '/^Options/,$p' <<<"$help" | grep -oE -- '^  --[a-z][a-z-]*' | tr -d ' ')
    [ -n "$rows" ] || fail "$program --help lists no options"
    # The lines above the table: the usage line and the synopsis.
    named=$(sed '/^Options/,$d' <<<"$help" | { grep -oE -- '(^|[[:space:]])--[a-z][a-z-]*' || :; } |
        tr -d ' ')
    options=$(printf '%s\n' $rows $named | sort -u)
    for option in $options; do
        # An entry of the options list: the option at the start of its line, perhaps after
        # others that share the entry ("--headless, --window").
        grep -qE -- "^     (--[a-z-]+[^ ,]*, )*$option([^a-z-]|$)" <<<"$text" ||
            fail "$program.1 does not describe $option, which $program --help lists"
    done
    if grep -qE '^  --[[:space:]]' <<<"$help"; then
        grep -qE '^[[:space:]]+--([[:space:]]|$)' <<<"$text" ||
            fail "$program.1 does not describe --, which $program --help lists"
    fi
done

# Keyword entries: the keyword at the start of its line, perhaps with its argument in lower
# case (MAPn) or after others that share the entry ("TIME, TIMEB").
text=$(rendered "$man_dir/quivenal.1")
keywords=$(grep -oE '\{"[A-Z?]+", Match::' "$keyword_table" | cut -d'"' -f2)
[ -n "$keywords" ] || fail "no keywords found in $keyword_table"
for keyword in $keywords; do
    pattern=${keyword//\?/\\?}
    grep -qE -- "^     ([A-Z?]+[a-z]*, )*$pattern([^A-Z]|$)" <<<"$text" ||
        fail "quivenal.1 has no entry for the keyword $keyword"
done

[ "$failures" -eq 0 ] || exit 1
echo "manual pages: clean, and complete against --help"
