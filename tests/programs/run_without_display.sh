#!/usr/bin/env bash
# ./run without a display: one line on standard error and status 1, in place
# of Qt's abort. With DISPLAY, WAYLAND_DISPLAY or a platform the caller chose
# (QT_QPA_PLATFORM) it starts the editor. The script runs as a copy beside
# stand-ins for the package installer, cmake and the editor, so that nothing
# is installed or built; the stand-ins log what they were asked to do.
# Usage: run_without_display.sh PATH-OF-run
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

tree="$work/tree"
mkdir -p "$tree/tools" "$tree/build/release" "$work/bin" "$work/caller"
cp "$1" "$tree/run"
echo 'BUILD_PACKAGES=()' > "$tree/tools/packages.sh"
printf '#!/bin/sh\n' > "$tree/tools/ensure-packages"
printf '#!/bin/sh\necho "cmake $*" >> "%s/log"\n' "$work" > "$work/bin/cmake"
printf '#!/bin/sh\n{ printf "editor in %%s:" "$(pwd)"; printf " [%%s]" "$@"; echo; } >> "%s/log"\n' "$work" > "$tree/build/release/tavrendel"
chmod +x "$tree/tools/ensure-packages" "$work/bin/cmake" "$tree/build/release/tavrendel"
export PATH="$work/bin:$PATH"

# Runs the copy from the caller's folder with the display variables given
# (NAME=VALUE, the others unset); leaves the status, the two outputs and the log.
run() {
    rm -f "$work/log"
    status=0
    (cd "$work/caller" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" \
        "$tree/run" "my texts.gxt" >"$work/out" 2>"$work/err") || status=$?
}

message="tavrendel: no display: set DISPLAY or WAYLAND_DISPLAY, or start it inside a desktop session"
for display in "" "DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM="; do
    run $display
    [ "$status" -eq 1 ] || fail "status $status without a display (${display:-nothing set})"
    [ "$(cat "$work/err")" = "$message" ] || fail "standard error without a display: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "standard output without a display: $(cat "$work/out")"
    grep -q '^editor' "$work/log" && fail "the editor started without a display"
    # The build still runs: it makes the command-line tool, which needs no display.
    grep -q '^cmake --build' "$work/log" || fail "nothing built without a display"
done

for display in DISPLAY=:7 WAYLAND_DISPLAY=wayland-7 QT_QPA_PLATFORM=offscreen; do
    run "$display"
    [ "$status" -eq 0 ] || fail "status $status with $display: $(cat "$work/err")"
    [ "$(grep '^editor' "$work/log")" = "editor in $work/caller: [my texts.gxt]" ] \
        || fail "with $display the editor was not started as asked: $(cat "$work/log")"
done
echo "./run refuses to start without a display, in one line, and starts the editor with one"
