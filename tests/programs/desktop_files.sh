#!/usr/bin/env bash
# The files a desktop reads, as installed, through the desktop's own
# validators: desktop-file-validate on the desktop entry, with no error,
# warning or hint; appstreamcli on the installed tree, which validates the
# metadata and finds the desktop entry its launchable names.
# Exits 77 (skipped) when a validator is not installed.
# Usage: desktop_files.sh CMAKE BUILD-FOLDER
set -euo pipefail
cmake="$1" build="$2"
for program in desktop-file-validate appstreamcli; do
    command -v "$program" >/dev/null || { echo "SKIP: $program is not installed"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --component desktop --prefix "$work" >/dev/null
entry="$work/share/applications/tavrendel.desktop"
metainfo=("$work"/share/metainfo/*.metainfo.xml)
[ -f "$entry" ] || fail "no desktop entry installed"
[ -f "${metainfo[0]}" ] || fail "no AppStream metadata installed"

# desktop-file-validate exits 0 on hints, and prints them: any output fails.
report="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"

# appstreamcli exits non-zero on an error or a warning. --no-net: the
# screenshot's address is not fetched.
report="$(appstreamcli validate-tree --no-net "$work" 2>&1)" || fail "appstreamcli validate-tree: $report"
grep -q '<screenshot type="default">' "${metainfo[0]}" || fail "the metadata has no screenshot"
echo "the desktop entry and the AppStream metadata pass their validators"
