#!/usr/bin/env bash
# The clock as a web page in a real browser: builds the page (scripts/web.sh, kept in
# build-web/ between runs), installs puppeteer-core from the npm registry beside it, and runs
# page_test.mjs with Debian's chromium against the native program given as $1. Fails, never
# skips, when something it needs is missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
native="${1:?usage: page_test.sh PATH-TO-NATIVE-QUIVENAL}"
web="${BUILD_WEB_DIR:-$root/build-web}"
PUPPETEER_VERSION=23.11.1

for tool in emcmake chromium npm node; do
    command -v "$tool" >/dev/null || { echo "page_test: $tool is missing (scripts/deps.sh test)" >&2; exit 1; }
done
# A build of the page at a time, whichever test run asks first.
mkdir -p "$web"
exec 9>"$web/.lock"
flock 9
BUILD_WEB_DIR="$web" "$root/scripts/web.sh" >"$web/build.log" 2>&1 || { cat "$web/build.log" >&2; exit 1; }
npm_dir="$web/npm"
if [ "$(cat "$npm_dir/installed" 2>/dev/null)" != "$PUPPETEER_VERSION" ]; then
    # The browser is Debian's: puppeteer never downloads one.
    PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$npm_dir" --no-audit --no-fund \
        "puppeteer-core@$PUPPETEER_VERSION" >&2
    echo "$PUPPETEER_VERSION" >"$npm_dir/installed"
fi
flock -u 9
export NODE_PATH="$npm_dir/node_modules"
exec node "$root/tests/web/page_test.mjs" "$web" "$native"
