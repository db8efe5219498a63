#!/usr/bin/env bash
# A build without one of the installation's parts fails and names it: a missing manual page
# or desktop file stops the configuration, and icons that cannot be made stop the build.
# Usage: missing_parts_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source=$1 build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Configuring a copy of the source tree that lacks PART fails with a message naming it.
for part in docs/man/regrid.1 docs/man/quivenal.dat.5 packaging/quivenal.desktop \
    packaging/quivenal.svg packaging/copyright data/SOURCES.md; do
    tree=$scratch/tree
    rm -rf "$tree" "$scratch/build"
    mkdir "$tree"
    find "$source" -mindepth 1 -maxdepth 1 ! -name '.git' ! -name 'build*' \
        -exec cp -r -t "$tree" {} +
    rm "$tree/$part"
    if cmake -S "$tree" -B "$scratch/build" >"$scratch/log" 2>&1; then
        fail "configured without $part"
    elif ! grep -q "$tree/$part: missing" "$scratch/log"; then
        cat "$scratch/log" >&2
        fail "the failure without $part does not name it"
    fi
done

# The icon maker fails, and leaves no icon, when either converter fails or the drawing is
# not there.
svg=$source/packaging/quivenal.svg rsvg=$(command -v rsvg-convert) convert=$(command -v convert)
for tools in "$svg /bin/false $convert" "$svg $rsvg /bin/false" "$scratch/none.svg $rsvg $convert"; do
    read -r drawing drawer reader <<<"$tools"
    rm -rf "$scratch/icons"
    if cmake -DSVG="$drawing" -DRSVG_CONVERT="$drawer" -DCONVERT="$reader" "-DSIZES=16;32;64" \
        -DOUTPUT_DIR="$scratch/icons" -DWINDOW_ICON="$scratch/icons/window_icon.cpp" \
        -P "$source/cmake/make_icons.cmake" >"$scratch/log" 2>&1; then
        fail "icons made with $tools"
    fi
    [ -e "$scratch/icons/hicolor/16x16/apps/quivenal.png" ] && fail "an icon left with $tools"
    [ -e "$scratch/icons/window_icon.cpp" ] && fail "a window icon left with $tools"
done

[ "$failures" -eq 0 ] || exit 1
echo "missing parts: each fails the build and is named"
