#!/usr/bin/env bash
# The page's share of one core in Debian's chromium, headless, beside a blank page, and the
# time to its first picture.
#
#   bench/page-cpu.sh [SECONDS] [ROUNDS] [BUILD_WEB_DIR]
#
# Builds the page (scripts/web.sh, into BUILD_WEB_DIR or build-web/) and serves it on the
# loopback, on a port the system gives the server. Each round starts three fresh browsers side
# by side, each on a new empty profile: on about:blank, on the page with its clock running and
# on the page with a fixed clock. It lets them settle (the browser compiles the page's code to
# its faster tier in the background meanwhile), then counts the run time of every process of
# each browser over the same SECONDS: each thread's from /proc/PID/task/TID/schedstat
# (nanoseconds), and what threads and processes that end leave in /proc/PID/stat (clock ticks).
# Then it opens the page twice more through the DevTools protocol (page-first-picture.mjs
# beside this script) and takes the time from navigation to the frame that draws the first
# whole picture, with either clock. Needs chromium, python3, node and, to build the page,
# emscripten.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
rounds=${2:-3}
web=${3:-$root/build-web}
settleSeconds=30
fixedClock=2026-06-21T14:00:01

usage() { echo "usage: $0 [SECONDS] [ROUNDS] [BUILD_WEB_DIR]" >&2; exit 2; }
[[ $seconds =~ ^[1-9][0-9]*$ && $rounds =~ ^[1-9][0-9]*$ ]] || usage
for tool in chromium python3 node flock; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is needed (scripts/deps.sh test)" >&2; exit 2; }
done
command -v emcmake >/dev/null || [ -s "$web/quivenal.wasm" ] ||
    { echo "$0: emscripten is needed to build the page (apt-get install emscripten)" >&2; exit 2; }

mkdir -p "$web"
web=$(cd "$web" && pwd)
# One build of the page at a time, with the page test.
exec 9>"$web/.lock"
flock 9
if command -v emcmake >/dev/null; then
    BUILD_WEB_DIR=$web "$root/scripts/web.sh" >"$web/build.log" 2>&1 ||
        { cat "$web/build.log" >&2; echo "$0: the page did not build" >&2; exit 1; }
fi
flock -u 9

work=$(mktemp -d)
server=''
declare -A browsers=() # name: the browser's process id
# Ends a browser and whatever of it outlives it (its crash handlers leave its tree), by id.
stopBrowser() {
    local name=$1 pid
    [ -n "${browsers[$name]:-}" ] || return 0
    kill "${browsers[$name]}" 2>/dev/null || true
    wait "${browsers[$name]}" 2>/dev/null || true
    for pid in $(markedProcesses "$name"); do kill "$pid" 2>/dev/null || true; done
    unset "browsers[$name]"
    rm -rf "${work:?}/$name"
}
stopAll() {
    local name
    for name in "${!browsers[@]}"; do stopBrowser "$name"; done
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$work"
}
trap stopAll EXIT

# The processes whose command line names a browser's folder: its own, its crash handlers'.
markedProcesses() { grep -l -F -- "$work/$1/" /proc/[0-9]*/cmdline 2>/dev/null | cut -d/ -f3 || true; }

python3 -u -m http.server --bind 127.0.0.1 --directory "$web" 0 >"$work/server" 2>/dev/null &
server=$!
for _ in $(seq 100); do grep -q ' port [0-9]' "$work/server" && break; sleep 0.1; done
port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/server" | head -1)
[ -n "$port" ] || { echo "$0: the web server did not start" >&2; exit 1; }
origin=http://127.0.0.1:$port

# The browser as a user's, less what reaches out of the machine, each on a new empty profile.
# Its configuration, cache and crash reports stay in its folder, never in the user's home.
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox) # chromium does not start as root with its sandbox
startBrowser() { # NAME URL
    mkdir -p "$work/$1/profile"
    env "XDG_CONFIG_HOME=$work/$1/config" "XDG_CACHE_HOME=$work/$1/cache" \
        chromium "${flags[@]}" --user-data-dir="$work/$1/profile" "$2" >"$work/$1.log" 2>&1 &
    browsers[$1]=$!
}

# A browser's processes: its tree, and those that name its folder and their trees.
browserProcesses() { # NAME
    cat /proc/[0-9]*/stat 2>/dev/null | sed 's/^\([0-9]*\) (.*) . \([0-9]*\) .*/\1 \2/' |
        awk -v roots="${browsers[$1]} $(markedProcesses "$1" | tr '\n' ' ')" '
            BEGIN { n = split(roots, root, " "); for (i = 1; i <= n; ++i) keep[root[i]] = 1 }
            { parent[$1] = $2 }
            END {
                do {
                    isGrown = 0
                    for (p in parent) if (!(p in keep) && (parent[p] in keep)) keep[p] = isGrown = 1
                } while (isGrown)
                for (p in keep) print p
            }'
}

# One line a process of a browser: pid:start time, state, clock ticks of its own and of its
# ended children, nanoseconds of its live threads, and those threads' ids.
snapshot() { # NAME
    local pid stat task ns sum tids
    local -a field
    for pid in $(browserProcesses "$1"); do
        read -r stat 2>/dev/null <"/proc/$pid/stat" || continue
        # After the name: 0 state, 11 utime, 12 stime, 13 cutime, 14 cstime, 19 start time.
        read -ra field <<<"${stat##*) }"
        sum=0 tids=''
        for task in /proc/"$pid"/task/*; do
            read -r ns _ 2>/dev/null <"$task/schedstat" || continue
            sum=$((sum + ns)) tids+=${task##*/},
        done
        echo "$pid:${field[19]} ${field[0]} $((field[11] + field[12])) $((field[13] + field[14])) $sum $tids"
    done
}

# The run time in nanoseconds between two snapshots. A process alive in both counts its threads'
# nanoseconds, unless one of its threads ended: then its clock ticks. The rest, in clock ticks:
# processes that started since, and the ended children that the processes reaped.
runTimeNs() { # BEFORE AFTER
    awk -v tickNs="$((1000000000 / $(getconf CLK_TCK)))" '
        FNR == 1 { ++file }
        file == 1 { own1[$1] = $3; child1[$1] = $4; ns1[$1] = $5; tids1[$1] = $6; next }
        {
            if ($1 in own1) {
                n = split(tids1[$1], t, ",")
                isWhole = 1
                for (i = 1; i < n; ++i) if (index("," $6, "," t[i] ",") == 0) isWhole = 0
                total += isWhole ? $5 - ns1[$1] : ($3 - own1[$1]) * tickNs
                total += ($4 - child1[$1]) * tickNs
                delete own1[$1]
            } else {
                total += ($3 * tickNs > $5 ? $3 * tickNs : $5) + $4 * tickNs
            }
        }
        END { for (p in own1) total -= (own1[p] + child1[p]) * tickNs; printf "%.0f\n", total }' "$@"
}

# Sets share[blank], share[running] and share[fixed]: the share of a core (percent) that the
# browser takes at rest on a blank page, on the page with its clock running and on the page
# with a fixed clock, side by side over the same SECONDS.
declare -A share=()
measureCpu() {
    local name
    startBrowser blank about:blank
    startBrowser running "$page"
    startBrowser fixed "$page&clock=$fixedClock"
    sleep "$settleSeconds"
    for name in blank running fixed; do snapshot "$name" >"$work/$name.before"; done
    sleep "$seconds"
    for name in blank running fixed; do snapshot "$name" >"$work/$name.after"; done
    for name in blank running fixed; do
        kill -0 "${browsers[$name]}" 2>/dev/null ||
            { cat "$work/$name.log" >&2; echo "$0: chromium ended during the run" >&2; exit 1; }
        share[$name]=$(awk -v ns="$(runTimeNs "$work/$name.before" "$work/$name.after")" \
                           -v s="$seconds" 'BEGIN {printf "%.3f", ns / 1e7 / s}')
        stopBrowser "$name"
    done
}

# Prints the milliseconds from navigation to the first whole picture drawn.
measureFirstPicture() { # URL
    mkdir -p "$work/probe/profile"
    env "XDG_CONFIG_HOME=$work/probe/config" "XDG_CACHE_HOME=$work/probe/cache" \
        node "$root/bench/page-first-picture.mjs" "$1" "$(command -v chromium)" "${flags[@]}" \
        --user-data-dir="$work/probe/profile" 2>"$work/probe.log" ||
        { cat "$work/probe.log" >&2; echo "$0: the first picture was not measured" >&2; exit 1; }
    rm -rf "$work/probe"
}

load() { cut -d' ' -f1-3 /proc/loadavg; }

page="$origin/index.html?NOCOPY"
echo "three browsers side by side, $seconds s a round after $settleSeconds s to settle; load $(load)"
for ((round = 1; round <= rounds; ++round)); do
    measureCpu
    blank=${share[blank]} running=${share[running]} fixed=${share[fixed]}
    runningMs=$(measureFirstPicture "$page")
    fixedMs=$(measureFirstPicture "$page&clock=$fixedClock")
    echo "$blank $running $fixed $runningMs $fixedMs" >>"$work/rounds"
    awk -v b="$blank" -v r="$running" -v f="$fixed" -v rm="$runningMs" -v fm="$fixedMs" \
        -v n="$round" -v l="$(load)" 'BEGIN {
        printf "round %d: blank %.3f%%, page %.3f%% (%+.3f%%), fixed clock %.3f%% (%+.3f%%) of a core;", n, b, r, r - b, f, f - b
        printf " first picture %.0f ms, fixed clock %.0f ms; load %s\n", rm, fm, l }'
done
awk '{ v[1] = $1; v[2] = $2; v[3] = $2 - $1; v[4] = $3; v[5] = $3 - $1; v[6] = $4; v[7] = $5
       for (i = 1; i <= 7; ++i) {
           sum[i] += v[i]
           if (NR == 1 || v[i] < low[i]) low[i] = v[i]
           if (NR == 1 || v[i] > high[i]) high[i] = v[i]
       } }
     END {
         split("blank page|page, running clock|  over blank|page, fixed clock|  over blank|" \
               "first picture, running clock|first picture, fixed clock", name, "|")
         for (i = 1; i <= 7; ++i)
             printf(i <= 5 ? "%-29s mean %.3f%%, range %.3f to %.3f%%\n" : "%-29s mean %.0f ms, range %.0f to %.0f ms\n",
                    name[i], sum[i] / NR, low[i], high[i])
     }' "$work/rounds"
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
