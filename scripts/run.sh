#!/usr/bin/env bash
# Builds the clock and runs it on its bundled data; arguments go to the clock.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" run
# A first configuration leaves the tests out (their packages are not needed to run); a build
# directory that scripts/test.sh configured keeps them.
options=()
[ -f "$root/build/CMakeCache.txt" ] || options+=(-DQUIVENAL_TESTS=OFF)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target quivenal regrid >/dev/null
exec "$root/build/quivenal" "$@"
