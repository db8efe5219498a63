#!/usr/bin/env bash
# Builds the clock and runs it on its bundled data; arguments go to the clock.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" run
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target quivenal regrid >/dev/null
exec "$root/build/quivenal" "$@"
