#!/usr/bin/env bash
# The icons in the sources are what tools/draw-icon.py draws from its one
# drawing: the scalable SVG and the PNG of every size, of the editor and of
# its file type; each PNG is as large as its folder says.
# Usage: icons.sh SOURCE-FOLDER
set -euo pipefail
source="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v python3 >/dev/null || fail "python3 is missing: install python3 (./test installs it, from tools/packages.sh)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$source/tools/draw-icon.py" "$work"
report="$(diff -r "$work" "$source/window/resources/icons" 2>&1)" \
    || fail "the icons differ from what tools/draw-icon.py draws; run it to remake them: $report"
for png in "$work"/*/*.png; do
    size="$(basename "$(dirname "$png")")"
    # The width and height of the PNG's header, big-endian at bytes 16 and 20.
    [ "$(od -An -j16 -N8 -tu1 "$png" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }')" = "$size" ] \
        || fail "$size/$(basename "$png") is not $size"
done
echo "the icons are what tools/draw-icon.py draws, at every size"
