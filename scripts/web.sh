#!/usr/bin/env bash
# Builds the clock as a web page into build-web/ (or BUILD_WEB_DIR): index.html, page.js,
# quivenal.js, quivenal.wasm and quivenal.data, a static folder any web server can serve.
# Needs Debian's emscripten; installs it when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_WEB_DIR:-build-web}"

if ! command -v emcmake >/dev/null; then
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 emscripten >/dev/null
    else
        echo "scripts/web.sh: emscripten is missing; install it with: sudo apt-get install emscripten" >&2
        exit 1
    fi
fi
# Debian's emscripten runs its tools with node and Debian's node modules; a node from
# elsewhere needs to be shown where those are.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

emcmake cmake -S web -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j8
echo "The page is in $build/: serve it with  python3 -m http.server -b 127.0.0.1 -d $build 8000"
