#!/bin/sh
# No module includes one that includes it, however long the way round: a header and its source
# count as one module (x.h with x.cpp, and a source elsewhere whose first include is the header
# of its own name, as the page's and the native libraries' twins are). The circles known today
# are listed below; each is untied by removing its line, and any other circle fails.
# Usage: module_circles.sh (at the top of the repository)
set -eu

known='ega/companion ega/ega ega/pointer ega/text
host/headless host/start
quivenal/labels quivenal/places
regrid/plan regrid/regrid'

files=$(find base pc host ega common quivenal regrid tools web -name '*.h' -o -name '*.cpp' | sort)
[ -n "$files" ] || { echo "module_circles: no sources found; run at the top of the repository" >&2; exit 1; }

found=$(
    # shellcheck disable=SC2086
    grep -H '^#include "' $files | awk -v all="$files" '
        function module(path) { sub(/\.(h|cpp)$/, "", path); return path }
        function base(path) { sub(/.*\//, "", path); return module(path) }
        BEGIN { n = split(all, list, "\n"); for (i = 1; i <= n; ++i) exists[list[i]] = 1 }
        {
            file = $0; sub(/:.*/, "", file)
            target = $0; sub(/^[^:]*:#include "/, "", target); sub(/".*/, "", target)
            if (!(target in exists)) next
            if (!(file in owner)) {
                owner[file] = module(file)
                # A twin: a source whose first include is a header of its name elsewhere.
                if (file ~ /\.cpp$/ && !((module(file) ".h") in exists) &&
                    target ~ /\.h$/ && base(target) == base(file))
                    owner[file] = module(target)
            }
            from = owner[file]; to = module(target)
            if (from != to && !((from, to) in edge)) {
                edge[from, to] = 1
                out[from] = out[from] " " to
                node[from] = 1; node[to] = 1
            }
        }
        END {
            # What each module reaches, then the modules that reach each other.
            for (start in node) {
                delete seen; queue[1] = start; head = 1; tail = 1
                while (head <= tail) {
                    k = split(out[queue[head++]], next_, " ")
                    for (j = 1; j <= k; ++j)
                        if (!(next_[j] in seen)) { seen[next_[j]] = 1; queue[++tail] = next_[j] }
                }
                for (m in seen) reach[start, m] = 1
            }
            for (a in node) for (b in node)
                if (a != b && (a, b) in reach && (b, a) in reach) print a, b
        }' | sort -u | awk '
        # Each circle once, its modules in order.
        { members[$1] = members[$1] " " $2 }
        END { for (m in members) print m members[m] }' |
        while read -r line; do echo "$line" | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ $//'; echo; done |
        sort -u
)

new=$(echo "$found" | grep -vxF "$known" | sed '/^$/d' || true)
untied=$(echo "$known" | grep -vxF "$found" || true)
[ -z "$new" ] || echo "$new" | sed 's/^/a new circle: /'
[ -z "$untied" ] || echo "$untied" | sed "s|^|untied, so to come off the known list of $0: |"
[ -z "$new$untied" ] || exit 1
echo "module circles: only the $(echo "$known" | wc -l) known ones"
