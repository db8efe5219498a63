#!/usr/bin/env bash
# Builds the clock and runs it on its bundled data; arguments go to the clock.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" run
# A first configuration leaves the tests out (their packages are not needed to run); a build
# directory that scripts/test.sh configured keeps them.
options=()
[ -f "$root/build/CMakeCache.txt" ] || options+=(-DQUIVENAL_TESTS=OFF)
echo "Building in $root/build (the first build takes about 20 seconds; later ones only what changed)" >&2
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null

# Each step of the build on one line of a terminal, each over the last; the whole output
# when the build fails.
progress() {
    local line
    while IFS= read -r line; do
        [[ $line == \[* ]] && printf '\r\033[K%s' "${line:0:78}" >&2
    done
    printf '\r\033[K' >&2
}
log=$(mktemp)
status=0
if [ -t 2 ]; then
    cmake --build "$root/build" -j"$(nproc)" --target quivenal regrid 2>&1 | tee "$log" | progress || status=$?
else
    cmake --build "$root/build" -j"$(nproc)" --target quivenal regrid >"$log" 2>&1 || status=$?
fi
[ "$status" -eq 0 ] || cat "$log" >&2
rm -f "$log"
[ "$status" -eq 0 ] || exit "$status"
exec "$root/build/quivenal" "$@"
