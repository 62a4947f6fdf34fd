#!/usr/bin/env bash
# The files a desktop reads, as installed, through the desktop's own
# validators: desktop-file-validate on the desktop entry, with no error,
# warning or hint; appstreamcli on the installed tree, which validates the
# metadata and finds the desktop entry its launchable names.
# The three name the same file type: the one the MIME definition gives.
# Usage: desktop_files.sh CMAKE BUILD-FOLDER
set -euo pipefail
cmake="$1" build="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }
need() { # PROGRAM PACKAGE
    command -v "$1" >/dev/null || fail "$1 is missing: install $2 (./test installs it, from tools/packages.sh)"
}
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$cmake" --install "$build" --component desktop --prefix "$work" >/dev/null
entry="$work/share/applications/org.tavrendel.editor.desktop"
metainfo=("$work"/share/metainfo/*.metainfo.xml)
[ -f "$entry" ] || fail "no desktop entry installed"
[ -f "${metainfo[0]}" ] || fail "no AppStream metadata installed"

# desktop-file-validate exits 0 on hints, and prints them: any output fails.
report="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"

# appstreamcli exits non-zero on an error or a warning. --no-net: no
# address the metadata may name is fetched.
report="$(appstreamcli validate-tree --no-net "$work" 2>&1)" || fail "appstreamcli validate-tree: $report"

types="$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$work/share/mime/packages/tavrendel.xml")"
[ -n "$types" ] || fail "no file type installed"
[ "$(sed -n 's/^MimeType=//p' "$entry")" = "$types;" ] || fail "the desktop entry does not open $types"
[ "$(sed -n 's/.*<mediatype>\(.*\)<\/mediatype>.*/\1/p' "${metainfo[0]}")" = "$types" ] \
    || fail "the metadata does not name $types"
echo "the desktop entry and the AppStream metadata pass their validators and name the file type"
