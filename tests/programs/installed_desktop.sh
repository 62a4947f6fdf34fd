#!/usr/bin/env bash
# The installed package on a real desktop: an X server (Xvfb) with a window
# manager (openbox), in a home of its own, where the programs, the file type,
# the desktop entry, the icons, the manual and the completion are those that
# the package installed under /usr. Shows that:
# - tavrendel --help, -h and --version answer on standard output with status
#   0 and open no window, while ./--help is a file that the window loads;
# - a text that begins with TABL is not taken for an archive, an archive
#   without its extension is, with the type's own icon, and xdg-open and gio
#   open it in the editor's window;
# - the desktop entry, named as the AppStream id, and the metadata pass their
#   validators (appstreamcli pedantic);
# - the manual pages are headed with the project and point to the installed
#   manual, which is there; the tool's usage errors say what is wrong;
# - bash completes --code-page=PAGE and the command after it.
# Run by tools/build-package --install after it installs the package.
# Usage: installed_desktop.sh
# pipefail: a command piped into grep -q is caught when it fails; its long
# output is taken into a variable first, since grep -q leaves at the first
# match and the writer's next write would end it with SIGPIPE.
set -uo pipefail
failed=
fail() { echo "FAIL: $*" >&2; failed=1; }
for program in Xvfb:xvfb openbox:openbox xprop:x11-utils xdpyinfo:x11-utils xdg-open:xdg-utils gio:libglib2.0-bin \
    desktop-file-validate:desktop-file-utils appstreamcli:appstream man:man-db; do
    command -v "${program%%:*}" >/dev/null || { echo "FAIL: ${program%%:*} is missing: install ${program#*:}" >&2; exit 1; }
done

work="$(mktemp -d)"
started=()
cleanup() {
    local pid
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run" XDG_DATA_DIRS=/usr/local/share:/usr/share \
    XDG_CONFIG_DIRS=/etc/xdg GIO_USE_VFS=local
unset WAYLAND_DISPLAY QT_QPA_PLATFORM TAVRENDEL_CODE_PAGE DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME" "$work/files"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The first free display.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
# -noreset: the server would reset, and refuse new clients for a moment, each
# time its last client leaves.
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
started+=($!)
export DISPLAY=":$display"
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
openbox >"$work/openbox.log" 2>&1 &
started+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || { echo "FAIL: openbox did not start: $(cat "$work/openbox.log")" >&2; exit 1; }

# The windows that the window manager manages, one line each: ID PID TITLE.
windows() {
    local id
    # A window may close between the list and its properties.
    for id in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'); do
        printf '%s %s %s\n' "$id" "$(xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -o '[0-9]*$')" \
            "$(xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^"]*"\(.*\)"$/\1/p')"
    done
}
# Waits up to 20 s for a window whose title is TITLE; prints its line.
waitWindow() { # TITLE
    local line
    for _ in $(seq 100); do
        line="$(windows | awk -v t="$1" '{ id = $1; pid = $2; $1 = $2 = ""; sub(/^  /, "") } $0 ~ t { print id, pid, $0; exit }')"
        [ -n "$line" ] && { echo "$line"; return 0; }
        sleep 0.2
    done
    return 1
}
# Closes every window's program, by the process id the window names.
closeAll() {
    local pid
    for pid in $(windows | awk '{ print $2 }' | sort -u); do
        kill "$pid" 2>/dev/null
    done
    for _ in $(seq 50); do
        [ -z "$(windows)" ] && return
        sleep 0.1
    done
}

printf '[MAIN]\nHI=Hi\n' | tavrendel-cli import - "$work/files/my texts" || fail "tavrendel-cli import"
cp "$work/files/my texts" "$work/files/texts.gxt"
cp "$work/files/my texts" "$work/files/--help"
printf 'TABLE OF CONTENTS\n' >"$work/files/toc"

# --help, -h and --version: standard output, status 0, no window.
for request in --help -h --version; do
    said="$(timeout 20 tavrendel "$request" 2>"$work/err")"
    status=$?
    [ "$status" -eq 0 ] && [ ! -s "$work/err" ] || fail "tavrendel $request: status $status, $(cat "$work/err")"
    case "$request" in
    --version) grep -q '^License GPLv3+' <<<"$said" || fail "tavrendel --version said: $said" ;;
    *)
        grep -q '^Usage: tavrendel \[--code-page PAGE\] \[ARCHIVE\]' <<<"$said" || fail "tavrendel $request said: $said"
        manual="$(grep -o '/usr/share/doc/tavrendel/[^ ]*\.md' <<<"$said")"
        [ -f "$manual" ] || fail "tavrendel $request names the manual '$manual', which is not installed"
        ;;
    esac
done
sleep 1
[ -z "$(windows)" ] || fail "tavrendel --help opened a window: $(windows)"

# ./--help is an archive, loaded into the window without an error; a text is
# refused in a box titled Error, which shows that the check can see one.
(cd "$work/files" && exec tavrendel ./--help) >/dev/null 2>&1 &
started+=($!)
waitWindow '^Tavrendel' >/dev/null || fail "tavrendel ./--help opened no window"
sleep 1
grep -q ' Error$' <<<"$(windows)" && fail "tavrendel ./--help could not load the file"
id="$(waitWindow '^Tavrendel' | cut -d' ' -f1)"
[ -n "$id" ] && { grep -q 'Icon (64 x 64)' <<<"$(xprop -id "$id" _NET_WM_ICON)" || fail "the window has no icon"; }
closeAll
(cd "$work/files" && exec tavrendel toc) >/dev/null 2>&1 &
started+=($!)
waitWindow '^Error$' >/dev/null || fail "tavrendel toc showed no error"
closeAll

# The file type: a text that begins with TABL is no archive; an archive
# without its extension is one, with the type's own icon.
type=application/x-gxt-archive
for desktop in X-Generic GNOME; do
    found="$(XDG_CURRENT_DESKTOP=$desktop xdg-mime query filetype "$work/files/toc")"
    [ "$found" != "$type" ] || fail "$desktop: xdg-mime takes a text that begins with TABL for an archive"
    found="$(XDG_CURRENT_DESKTOP=$desktop xdg-mime query filetype "$work/files/my texts")"
    [ "$found" = "$type" ] || fail "$desktop: xdg-mime takes the archive for $found"
done
info="$(gio info -a standard::content-type,standard::icon "$work/files/my texts")"
grep -q "standard::content-type: $type" <<<"$info" || fail "gio takes the archive for: $info"
grep -q 'standard::icon: application-x-gxt-archive' <<<"$info" || fail "gio gives the archive the icon: $info"
for icon in scalable/mimetypes/application-x-gxt-archive.svg 48x48/mimetypes/application-x-gxt-archive.png \
    scalable/apps/tavrendel.svg 256x256/apps/tavrendel.png; do
    [ -f "/usr/share/icons/hicolor/$icon" ] || fail "the icon $icon is not installed"
done
[ "$(xdg-mime query default "$type")" = org.tavrendel.editor.desktop ] \
    || fail "xdg-mime names '$(xdg-mime query default "$type")' for $type"

# Opening an archive as a file manager does starts the editor on it.
opened() { # WHAT FILE COMMAND...
    local what="$1" file="$2" line pid
    shift 2
    # xdg-open of a generic desktop waits for the program it starts.
    "$@" >/dev/null 2>&1 &
    started+=($!)
    line="$(waitWindow '^Tavrendel')" || { fail "$what opened no editor's window for $file"; return; }
    pid="$(cut -d' ' -f2 <<<"$line")"
    tr '\0' '\n' <"/proc/$pid/cmdline" | grep -qxF "$file" || fail "$what started: $(tr '\0' ' ' <"/proc/$pid/cmdline")"
    sleep 1
    grep -q ' Error$' <<<"$(windows)" && fail "$what: the editor could not load $file"
    closeAll
}
opened "xdg-open" "$work/files/my texts" env XDG_CURRENT_DESKTOP=X-Generic xdg-open "$work/files/my texts"
opened "gio open" "$work/files/texts.gxt" gio open "$work/files/texts.gxt"

# The desktop entry and the metadata.
entry=/usr/share/applications/org.tavrendel.editor.desktop
report="$(desktop-file-validate "$entry" 2>&1)" && [ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx 'Categories=Development;Translation;' "$entry" || fail "the entry's categories: $(grep Categories "$entry")"
report="$(appstreamcli validate --pedantic --no-net /usr/share/metainfo/org.tavrendel.editor.metainfo.xml 2>&1)" \
    || fail "appstreamcli validate --pedantic: $report"

# The manual pages and the manual they point to.
for page in tavrendel tavrendel-cli; do
    shown="$(MANWIDTH=80 MANPAGER=cat man "$page" 2>/dev/null)"
    head -n 1 <<<"$shown" | grep -q 'Tavrendel General Commands Manual' || fail "man $page is headed: $(head -n 1 <<<"$shown")"
    grep -q '/usr/share/doc/tavrendel' <<<"$shown" || fail "man $page does not point to /usr/share/doc/tavrendel"
done
for file in README.md docs/editor.md docs/command-line.md docs/screenshot.png; do
    [ -f "/usr/share/doc/tavrendel/$file" ] || fail "/usr/share/doc/tavrendel/$file is not installed"
done

# The tool's usage errors and version.
said="$(tavrendel-cli po2gxt 2>&1)"
[ "$(head -n 1 <<<"$said")" = "tavrendel-cli: po2gxt: missing operands" ] || fail "tavrendel-cli po2gxt said: $said"
said="$(tavrendel-cli --version)"
grep -q '^Copyright (C)' <<<"$said" && grep -q '^License GPLv3+' <<<"$said" || fail "tavrendel-cli --version said: $said"

# The completion, as bash-completion loads it, of the words as bash splits
# them at =.
completed="$(bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion
    __load_completion tavrendel-cli || exit 1
    completes() { # WORDS...: completes the last word
        COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMP_LINE="$*" COMP_POINT=${#COMP_LINE} COMPREPLY=()
        _tavrendel_cli tavrendel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        echo "${COMPREPLY[*]}"
    }
    completes tavrendel-cli export --code-page = win
    completes tavrendel-cli --code-page = KOI8-R ""')"
grep -q 'windows-1251' <<<"$(sed -n 1p <<<"$completed")" || fail "export --code-page=win completes to: $completed"
grep -q 'export' <<<"$(sed -n 2p <<<"$completed")" || fail "--code-page=KOI8-R completes to: $completed"

[ -z "$failed" ] || exit 1
echo "on a desktop in Xvfb, the installed package answers --help, knows and opens archives, and its manual is there"
