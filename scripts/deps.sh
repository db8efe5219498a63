#!/usr/bin/env bash
# Installs the Debian packages a purpose needs ("run", "test" or "ci") when they are missing.
# As root it runs apt-get; otherwise it names the packages to install and fails.
set -euo pipefail

purpose="${1:-run}"
# gzip, librsvg2-bin and imagemagick make the compressed manual pages and the icons at build
# time.
packages=(g++ cmake make libpng-dev libpixman-1-dev pkgconf libxcb1-dev libxcb-shm0-dev libxkbcommon-dev libxkbcommon-x11-dev x11proto-dev libasound2-dev libcctz-dev libicu-dev tzdata
    nlohmann-json3-dev liberfa-dev
    gzip librsvg2-bin imagemagick)
# What the installation tests run: the package, its lint and the validators of its parts.
install_checks=(dpkg-dev file lintian mandoc desktop-file-utils appstream bash-completion)
# The web page: its build, ERFA's source package fetched and checked by apt and unpacked by
# dpkg-source, the browser its test drives and the loopback web server; npm for
# puppeteer-core, unless the node installed already brings its own npm.
web_page=(emscripten dpkg-dev gpgv debian-archive-keyring chromium python3 util-linux)
command -v npm >/dev/null || web_page+=(npm)
# The keyboard tests: keymaps of the layouts (xkb-data), setxkbmap to switch them and the
# compose tables (libx11-data).
keyboard=(xkb-data x11-xkb-utils libx11-data)
# The tests inject faults (a kill, a delay) into the runs they watch with strace, and make a
# single-byte locale of their own with the locale sources (locales).
case "$purpose" in
    run) ;;
    test) packages+=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps x11-utils strace locales
        "${install_checks[@]}" "${keyboard[@]}" nodejs libgweather-4-common "${web_page[@]}") ;;
    ci) packages+=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps x11-utils strace locales
        "${install_checks[@]}" "${keyboard[@]}" nodejs libgweather-4-common clang libclang-rt-14-dev clang-format "${web_page[@]}") ;;
    *) echo "usage: $0 run|test|ci" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
