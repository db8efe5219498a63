#!/usr/bin/env bash
# Builds the Debian package with cpack, checks it with lintian (no errors) and for each of its
# parts, unpacks it into a scratch root and runs the unpacked clock from / on its own data.
# Usage: deb_package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    echo "FAIL: cpack could not make the package" >&2
    exit 1
fi
version=$("$build/quivenal" --version | cut -d' ' -f2)
deb=$scratch/out/quivenal_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$scratch/out" >&2; echo "FAIL: no $(basename "$deb")" >&2; exit 1; }

# lintian names every tag; only errors fail.
lintian --fail-on error --no-tag-display-limit "$deb" 2>/dev/null || fail "lintian reports errors"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for need in tzdata libxcb1 libxcb-shm0 libxkbcommon0 libxkbcommon-x11-0 libpng16-16 libpixman-1-0 libc6; do
    [[ ", $depends," == *", $need"[\ ,]* ]] || fail "Depends lacks $need: $depends"
done
[[ ", $depends," != *libsdl2* ]] || fail "Depends still names SDL: $depends"
recommends=$(dpkg-deb -f "$deb" Recommends)
for want in libasound2 libx11-data; do
    [[ ", $recommends," == *", $want"[\ ,]* ]] || fail "Recommends lacks $want: $recommends"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
# Nothing for a user's home: no skeleton files, nothing outside the system's folders.
stray=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -vE '^\./(usr/)?$|^\./usr/(bin|share)/' || true)
[ -z "$stray" ] || fail "the package installs outside /usr/bin and /usr/share: $stray"
parts=(usr/bin/quivenal usr/bin/regrid
    usr/share/man/man1/quivenal.1.gz usr/share/man/man1/regrid.1.gz
    usr/share/man/man5/quivenal.dat.5.gz
    usr/share/applications/quivenal.desktop usr/share/metainfo/org.quivenal.quivenal.metainfo.xml
    usr/share/bash-completion/completions/quivenal usr/share/bash-completion/completions/regrid
    usr/share/doc/quivenal/copyright usr/share/doc/quivenal/changelog.gz
    usr/share/doc/quivenal/SOURCES.md usr/share/doc/quivenal/OFL-1.1.txt
    usr/share/quivenal/Map1.EGA usr/share/quivenal/quivenal.dat usr/share/quivenal/quconfig.dat
    usr/share/quivenal/8x9.fon usr/share/quivenal/4x6.fon usr/share/quivenal/8x8.glyphs)
for part in "${parts[@]}"; do
    [ -s "$root/$part" ] || fail "the package lacks $part"
done
cmp -s "$root/usr/share/icons/hicolor/scalable/apps/quivenal.svg" "$source/packaging/quivenal.svg" ||
    fail "the scalable icon is not packaging/quivenal.svg"
for size in 16 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/quivenal.png
    file -b "$icon" 2>/dev/null | grep -q "PNG image data, $size x $size," ||
        fail "no ${size}x$size PNG icon: $(file -b "$icon" 2>&1)"
done
# Started from the menu, the clock goes straight to the map.
grep -qx 'Exec=quivenal NOCOPY' "$root/usr/share/applications/quivenal.desktop" ||
    fail "the menu entry does not run quivenal NOCOPY: $(grep ^Exec "$root/usr/share/applications/quivenal.desktop")"
zcat "$root/usr/share/man/man1/quivenal.1.gz" | cmp -s - "$source/docs/man/quivenal.1" ||
    fail "the installed quivenal(1) is not the page of the source tree"

installed=$root/usr/bin/quivenal
[ "$("$installed" --version)" = "quivenal $version" ] || fail "installed --version: $("$installed" --version)"
set +e
"$root/usr/bin/regrid" >/dev/null
code=$?
set -e
[ "$code" -eq 1 ] || fail "installed regrid without parameters exits $code, not 1"

# The installed data, told apart from the source tree's by one more keyword in its
# configuration: the unpacked clock, started from /, must draw the map that keyword selects.
echo MAP4 >>"$root/usr/share/quivenal/quconfig.dat"
# Each run has a home of its own, with no settings of the user's, and leaves it empty.
home=$scratch/home
mkdir "$home"
snap() { (cd / && env -u QUIVENAL_DATA -u XDG_CONFIG_HOME HOME="$home" TZ=UTC "$@" --headless --clock=2026-06-21T12:00:00 NOCOPY); }
snap "$installed" --snapshot="$scratch/installed.png" || fail "the installed clock failed ($?)"
snap "$build/quivenal" --data="$root/usr/share/quivenal" --snapshot="$scratch/explicit.png"
snap "$build/quivenal" --data="$source/data" --snapshot="$scratch/source.png"
file -b "$scratch/installed.png" | grep -q "PNG image data, 640 x 350," || fail "no 640 x 350 picture"
cmp -s "$scratch/installed.png" "$scratch/explicit.png" ||
    fail "the installed clock did not draw from the data installed beside it"
cmp -s "$scratch/installed.png" "$scratch/source.png" &&
    fail "the installed clock drew from the source tree's data"
[ -z "$(ls -A "$home")" ] || fail "the first runs made files in the home folder: $(ls -A "$home")"

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb"): lintian clean of errors, complete, runs from / on its data"
