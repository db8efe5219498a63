#!/usr/bin/env bash
# The window's share of one core and its peak memory, under a virtual X server.
#
#   bench/window-cpu.sh [fast|rest] [SECONDS] [ROUNDS] [BUILD_DIR]
#
# fast: the clock runs one hour a pass (F, 1, Enter), so every refresh shows a new picture.
# rest: the clock as started, redrawn once a second.
# Each round starts a fresh window of 640 x 480 at 60 refreshes a second on the build's
# bundled data, lets it settle, then counts its run time (from /proc/PID/schedstat, in
# nanoseconds) over SECONDS. Needs Xvfb and xdotool.
set -euo pipefail

mode=${1:-fast}
seconds=${2:-15}
rounds=${3:-3}
build=$(cd "${4:-build}" && pwd)
program=$build/quivenal

case $mode in fast | rest) ;; *) echo "usage: $0 [fast|rest] [SECONDS] [ROUNDS] [BUILD_DIR]" >&2; exit 2 ;; esac
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is needed (apt-get install xvfb xdotool)" >&2; exit 2; }
done
[ -x "$program" ] || { echo "$0: no program at $program: build it first" >&2; exit 2; }

# Files in the current directory win over the bundled ones: the window runs in an empty one.
work=$(mktemp -d)
server='' app=''
stop() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    wait 2>/dev/null || true
    app='' server=''
}
trap 'stop; rm -rf "$work"' EXIT

runTime() { awk '{print $1}' "/proc/$app/schedstat"; }

# Sets share (percent of a core) and peak (kB).
measureOnce() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || { echo "$0: Xvfb did not start" >&2; exit 1; }
    DISPLAY=:$(head -1 "$work/display")
    export DISPLAY

    (cd "$work" && exec "$program" --fps=60 --scale=1) >/dev/null 2>&1 &
    app=$!
    local window
    window=$(xdotool search --sync --onlyvisible --pid "$app" 2>/dev/null | head -1)
    key() { xdotool key --window "$window" "$@" 2>/dev/null; sleep 0.4; }
    sleep 1
    key space
    key space # the notice; a first key may reach a window before it takes keys
    if [ "$mode" = fast ]; then key f; key 1; key Return; fi
    sleep 2

    local before after
    before=$(runTime)
    sleep "$seconds"
    after=$(runTime)
    kill -0 "$app" 2>/dev/null || { echo "$0: the window ended during the run" >&2; exit 1; }
    share=$(awk -v a="$before" -v b="$after" -v s="$seconds" 'BEGIN {printf "%.3f", (b - a) / 1e7 / s}')
    peak=$(awk '/VmHWM/ {print $2}' "/proc/$app/status")
    stop
    rm -f "$work/display"
}

echo "$mode, $seconds s a round, load $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; ++round)); do
    measureOnce
    echo "round $round: $share% of a core, peak memory $((peak / 1024)).$((peak % 1024 * 10 / 1024)) MB"
    echo "$share" >>"$work/shares"
done
awk '{sum += $1; if (NR == 1 || $1 < low) low = $1; if ($1 > high) high = $1}
     END {printf "mean %.3f%%, range %.3f-%.3f%%\n", sum / NR, low, high}' "$work/shares"
