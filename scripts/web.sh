#!/usr/bin/env bash
# Builds the clock as a web page into build-web/ (or BUILD_WEB_DIR): index.html, page.js,
# quivenal.js, quivenal.wasm and quivenal.data, a static folder any web server can serve.
# Needs Debian's emscripten, and apt and dpkg-source to fetch ERFA's source; installs what is
# missing when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_WEB_DIR:-build-web}"

# emscripten, and for ERFA's source apt's signature check and dpkg-source.
missing=()
command -v emcmake >/dev/null || missing+=(emscripten)
command -v gpgv >/dev/null || missing+=(gpgv)
command -v dpkg-source >/dev/null || missing+=(dpkg-dev)
[ -f /usr/share/keyrings/debian-archive-keyring.gpg ] || missing+=(debian-archive-keyring)
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
    else
        echo "scripts/web.sh: missing: ${missing[*]}; install with: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
fi
# Debian's emscripten runs its tools with node and Debian's node modules; a node from
# elsewhere needs to be shown where those are.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# ERFA, which Debian ships only as a native library, comes as Debian's source package and is
# built with emscripten into $build/erfa, once: a later run finds it there.
erfa="$(mkdir -p "$build" && cd "$build" && pwd)/erfa"
erfa_log="$erfa/erfa.log"

erfa_failed() {
    echo "scripts/web.sh: ERFA $1 failed: $2 (the log is $erfa_log):" >&2
    tail -n 15 "$erfa_log" >&2 2>/dev/null || true
    exit 1
}

# The Debian mirror that the machine's apt takes this release from: the first index target
# of the release, by its suite in the sources or by the codename its Release file gives.
debian_mirror() {
    apt-get indextargets --format '$(RELEASE) $(CODENAME) $(REPO_URI)' 'Identifier: Packages' |
        awk -v release="$1" '$1 == release || $2 == release { print $3; exit }'
}

# Fetches the release's erfa source package into $erfa/source with apt's state (its lists,
# caches and locks) in $erfa/apt, so that the machine's apt setup stays as it is. apt checks
# the index against the Debian archive keyring and each file against the index.
fetch_erfa() {
    local release mirror
    release="$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")" || true
    [ -n "$release" ] || erfa_failed fetch "/etc/os-release names no Debian release"
    mirror="$(debian_mirror "$release")" || true
    [ -n "$mirror" ] || erfa_failed fetch "the machine's apt takes no packages from Debian's $release"
    rm -rf "$erfa/apt" "$erfa/source"
    mkdir -p "$erfa/apt/sources.list.d" "$erfa/apt/cache" "$erfa/source"
    cat >"$erfa/apt/sources.list.d/erfa.sources" <<EOF
Types: deb-src
URIs: $mirror
Suites: $release
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    local apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null
        -o Dir::Etc::SourceParts="$erfa/apt/sources.list.d" -o Dir::State="$erfa/apt"
        -o Dir::State::Lists="$erfa/apt/lists" -o Dir::State::status=/dev/null
        -o Dir::Cache="$erfa/apt/cache")
    # As root apt downloads as its own unprivileged user, who needs to write there.
    if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$erfa/source"; fi
    if ! "${apt[@]}" update --error-on=any >"$erfa_log" 2>&1 ||
        ! (cd "$erfa/source" && "${apt[@]}" source erfa) >>"$erfa_log" 2>&1; then
        grep -qE 'NO_PUBKEY|not signed|signature|Hash Sum mismatch' "$erfa_log" &&
            erfa_failed verify "apt could not check what $mirror $release sent against the Debian archive keyring"
        erfa_failed fetch "apt-get could not fetch the erfa source package from $mirror $release"
    fi
    rm -rf "$erfa/apt"
}

# Compiles the library's routines (not its tests, nor erfaversion.c, which needs configure's
# version macros) into $erfa/lib/liberfa.a, with the headers in $erfa/include.
build_erfa() {
    local source objects
    source="$(find "$erfa/source" -mindepth 2 -maxdepth 2 -name src -type d | head -n 1)"
    [ -n "$source" ] || erfa_failed build "no src/ folder in $erfa/source"
    objects="$erfa/objects"
    rm -rf "$objects" "$erfa/lib" "$erfa/include"
    mkdir -p "$objects" "$erfa/lib" "$erfa/include"
    # One emcc for a batch of files, as each start of it takes a while.
    find "$source" -maxdepth 1 -name '*.c' ! -name 't_*' ! -name erfaversion.c -print0 |
        (cd "$objects" && xargs -0 -P8 -n32 emcc -O2 -c) >>"$erfa_log" 2>&1 ||
        erfa_failed build "emcc could not compile $source"
    cp "$source"/erfa.h "$source"/erfam.h "$erfa/include/"
    # The archive is put in place last: it marks a whole build.
    emar rcs "$objects/liberfa.a" "$objects"/*.o >>"$erfa_log" 2>&1 ||
        erfa_failed build "emar could not archive the routines"
    mv "$objects/liberfa.a" "$erfa/lib/"
    rm -rf "$objects"
}

if [ ! -f "$erfa/lib/liberfa.a" ]; then
    fetch_erfa
    build_erfa
fi

emcmake cmake -S web -B "$build" -DCMAKE_BUILD_TYPE=Release -DERFA_DIR="$erfa" >/dev/null
cmake --build "$build" -j8
echo "The page is in $build/: serve it with  python3 -m http.server -b 127.0.0.1 -d $build 8000"
