#!/usr/bin/env bash
# The file type of archives, as a desktop finds it on an install tree:
# update-mime-database and update-desktop-database build their caches there
# as a package's triggers would; then xdg-utils, as a generic desktop (through
# File::MimeInfo's mimetype) and as GNOME (through GLib's gio), knows an
# archive by its name and, without its extension, by its first eight bytes
# (TABL and a directory size below 65,536), never a text that begins with
# TABL; the type has its own icon; xdg-utils names the editor's entry as the
# program for it, and opens an archive through the entry with the archive's path as the one argument (the editor
# joins its arguments with spaces, so a name with spaces reaches it whole).
# Every variable that xdg-utils reads to tell the desktop and find its files
# is set here, and no other, so that the machine's own desktop plays no part.
# Usage: file_type.sh CMAKE BUILD-FOLDER
set -euo pipefail
cmake="$1" build="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }
need() { # PROGRAM PACKAGE
    command -v "$1" >/dev/null || fail "$1 is missing: install $2 (./test installs it, from tools/packages.sh)"
}
need update-mime-database shared-mime-info
need update-desktop-database desktop-file-utils
need xdg-mime xdg-utils
need mimetype libfile-mimeinfo-perl
need gio libglib2.0-bin

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/usr"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
[ -f "$prefix/share/mime/packages/tavrendel.xml" ] || fail "no file type installed"
XDG_DATA_DIRS="$prefix/share" update-mime-database "$prefix/share/mime"
# The type has an icon of its own, installed beside the editor's.
grep -qx 'application/x-gxt-archive:application-x-gxt-archive' "$prefix/share/mime/icons" \
    || fail "the file type names no icon of its own"
for icon in scalable/mimetypes/application-x-gxt-archive.svg 48x48/mimetypes/application-x-gxt-archive.png; do
    [ -f "$prefix/share/icons/hicolor/$icon" ] || fail "the icon $icon is not installed"
done
update-desktop-database "$prefix/share/applications"

# The editor's stand-in, found first on the PATH, writes down the arguments
# of each start in a file of its own.
mkdir -p "$work/home" "$work/config" "$work/run" "$work/bin" "$work/files" "$work/opened"
printf '%s\n' '#!/bin/sh' \
    "out=\"$work/opened/\$\$\"" \
    'for argument in "$@"; do printf "%s\n" "$argument"; done >"$out.part"' \
    'mv "$out.part" "$out"' >"$work/bin/tavrendel"
chmod +x "$work/bin/tavrendel"

printf '[MAIN]\nHI=Hi\n' >"$work/texts.txt"
"$prefix/bin/tavrendel-cli" import "$work/texts.txt" "$work/files/my texts"
cp "$work/files/my texts" "$work/files/texts.gxt"
# Texts: one without TABL, and one that begins with TABL, as an archive
# does, but whose bytes 6 and 7 are letters, where an archive has zeros.
echo "TAB, not TABL" >"$work/files/notes"
printf 'TABLE OF CONTENTS\n' >"$work/files/toc"

# DESKTOP DATA COMMAND...: runs COMMAND as xdg-utils on the desktop DESKTOP
# (X-Generic or GNOME) with the data folders DATA.
desktop() {
    local name="$1" data="$2"
    shift 2
    env -i PATH="$work/bin:$PATH" HOME="$work/home" XDG_CURRENT_DESKTOP="$name" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_DATA_DIRS="$data" \
        XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/config" XDG_RUNTIME_DIR="$work/run" \
        GIO_USE_VFS=local DISPLAY=:0 "$@"
}

# WHAT FILE... -- COMMAND...: COMMAND starts the editor once for each FILE,
# with FILE as its one argument. The launchers do not wait for the program.
opens() {
    local what="$1" expected=() started
    shift
    while [ "$1" != -- ]; do
        expected+=("$1")
        shift
    done
    shift
    rm -f "$work/opened/"*
    "$@" >/dev/null 2>&1 || fail "$what could not open ${expected[*]}"
    for _ in $(seq 50); do
        [ "$(find "$work/opened" -type f ! -name '*.part' | wc -l)" -ge ${#expected[@]} ] && break
        sleep 0.1
    done
    sleep 0.2 # time for a start too many to show
    started="$(cat "$work/opened/"* 2>/dev/null | sort)"
    [ "$started" = "$(printf '%s\n' "${expected[@]}" | sort)" ] \
        || fail "$what started the editor $(find "$work/opened" -type f | wc -l) times, with: $started"
    for file in "$work/opened/"*; do
        [ "$(wc -l <"$file")" = 1 ] || fail "$what gave one editor several arguments: $(cat "$file")"
    done
}

type="application/x-gxt-archive"
for name in X-Generic GNOME; do
    on() { desktop "$name" "$prefix/share:/usr/share" "$@"; }
    for file in "my texts" texts.gxt; do
        found="$(on xdg-mime query filetype "$work/files/$file")"
        [ "$found" = "$type" ] || fail "$name: xdg-mime takes '$file' for '$found', not $type"
    done
    for file in notes toc; do
        found="$(on xdg-mime query filetype "$work/files/$file")"
        [ "$found" != "$type" ] || fail "$name: xdg-mime takes the text '$file' for an archive"
    done
    # Without the install tree the same file is not known: the type above
    # comes from our definition.
    found="$(desktop "$name" /usr/share xdg-mime query filetype "$work/files/my texts")"
    [ "$found" != "$type" ] || fail "$name: the system already knew the archive as $type"

    found="$(on xdg-mime query default "$type")"
    [ "$found" = org.tavrendel.editor.desktop ] || fail "$name: xdg-mime names '$found' for $type, not org.tavrendel.editor.desktop"
    opens "$name: xdg-open" "$work/files/my texts" -- on xdg-open "$work/files/my texts"
done
# Two archives opened together with the entry, as a file manager's Open With
# does it, start one editor for each.
opens "gio launch" "$work/files/my texts" "$work/files/texts.gxt" -- \
    desktop GNOME "$prefix/share:/usr/share" gio launch "$prefix/share/applications/org.tavrendel.editor.desktop" \
    "$work/files/my texts" "$work/files/texts.gxt"
echo "xdg-mime knows an archive with or without its extension, and xdg-open opens it in the editor"
