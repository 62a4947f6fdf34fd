#!/usr/bin/env bash
# installer.sh WINE-RUN SETUP ZIP: the Windows installer and zip under Wine.
# The installer installs silently with the tool on the PATH (/S /PATH): the
# programs, the licences, the Start-menu entry, the .gxt file type, the
# PATH; an archive opens through its file type in the editor; the
# uninstaller removes every file and key it made. The zip holds the same
# programs and licences.
set -euo pipefail
wineRun="$1"
setup="$2"
zip="$3"
export WINEPREFIX="${WINEPREFIX:-$(cd "$(dirname "$wineRun")/../.." && pwd)/build/windows/wine}"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
wine() { "$wineRun" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
installed="$WINEPREFIX/drive_c/Program Files/Tavrendel"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tavrendel.lnk"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The zip.
unzip -q "$zip" -d "$work/zip"
for file in tavrendel.exe tavrendel-cli.exe LICENSE.txt README.txt licences/utf8proc-LICENSE.md licences/gettext-COPYING; do
    [ -f "$work/zip"/tavrendel-*/"$file" ] || fail "the zip holds no $file"
done

# A silent install, with the tool on the PATH.
wine "$setup" /S /PATH
for file in tavrendel.exe tavrendel-cli.exe uninstall.exe LICENSE.txt licences/gettext-COPYING; do
    [ -f "$installed/$file" ] || fail "the installer left no $file"
done
[ -f "$menu" ] || fail "no Start-menu entry"
wine reg query 'HKLM\Software\Classes\.gxt' | grep -q 'Tavrendel.Archive' || fail "no file type for .gxt"
wine reg query 'HKLM\Software\Classes\Tavrendel.Archive\shell\open\command' |
    grep -qF '"C:\Program Files\Tavrendel\tavrendel.exe" "%1"' || fail "the file type does not open the editor"
path="$(wine reg query 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment' /v Path)"
grep -qF 'C:\Program Files\Tavrendel' <<<"$path" || fail "the tool is not on the PATH: $path"

# An archive, made by the installed tool, opens through its file type: the
# editor runs with it.
printf '[MAIN]\r\nHELLO=Hello\r\n' >"$work/texts.txt"
wine 'C:\Program Files\Tavrendel\tavrendel-cli.exe' import "Z:$work/texts.txt" "Z:$work/texts.gxt" >/dev/null
[ -s "$work/texts.gxt" ] || fail "the installed tool made no archive"
wine start /unix "$work/texts.gxt"
opened=
for _ in $(seq 100); do
    if pid="$(pgrep -f 'tavrendel\.exe.*texts\.gxt')"; then
        opened=1
        break
    fi
    sleep 0.1
done
[ -n "$opened" ] || fail "the archive did not open in the editor"
kill $pid

# The uninstaller returns at once and finishes behind.
wine 'C:\Program Files\Tavrendel\uninstall.exe' /S
for _ in $(seq 100); do
    [ -e "$installed" ] || break
    sleep 0.1
done
[ ! -e "$installed" ] || fail "the uninstaller left $(ls "$installed")"
[ ! -e "$menu" ] || fail "the uninstaller left the Start-menu entry"
! grep -q Tavrendel <<<"$(wine reg query 'HKLM\Software\Classes\.gxt')" || fail "the file type is left"
# reg query fails for a key that is not there (and says so on standard output).
! wine reg query 'HKLM\Software\Classes\Tavrendel.Archive' >/dev/null 2>&1 || fail "the file type's class is left"
! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrendel' >/dev/null 2>&1 ||
    fail "the uninstall entry is left"
path="$(wine reg query 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment' /v Path)"
! grep -qF 'Tavrendel' <<<"$path" || fail "the PATH keeps the folder: $path"
echo "installed, opened an archive and uninstalled"
