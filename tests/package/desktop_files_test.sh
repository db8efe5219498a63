#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate and the AppStream metadata passes
# appstreamcli's validation; the metadata launches the desktop entry that is installed.
# Usage: desktop_files_test.sh DESKTOP_FILE METAINFO_FILE
set -euo pipefail
desktop=$1 metainfo=$2
desktop-file-validate "$desktop"
appstreamcli validate --no-net --pedantic "$metainfo"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" || {
    echo "FAIL: $metainfo does not launch $(basename "$desktop")" >&2
    exit 1
}
echo "desktop entry and metadata: valid"
