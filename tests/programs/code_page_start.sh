#!/usr/bin/env bash
# The code page chosen at start, through the built programs: an archive in
# windows-1251 goes in and out of the tool with --code-page or
# TAVRENDEL_CODE_PAGE, and a page that cannot be used ends either program
# with status 2 and one line on standard error that says why (the editor
# before it opens a window).
# Usage: code_page_start.sh PATH-OF-tavrendel-cli [PATH-OF-tavrendel]
set -uo pipefail
cli="$1"
editor="${2:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
unset TAVRENDEL_CODE_PAGE
export QT_QPA_PLATFORM=offscreen
# Qt's folder of run-time files, which it asks for.
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A mapping file that gives 0x41 and 0xC1 one character, on lines 2 and 4.
printf '# a font\n0x41\t0x0041\t#A\n0x42\t0x0042\t#B\n0xC1\t0x0041\t#A again\n' >"$work/font.txt"
bad="line 4: bytes 0x41 and 0xC1 are both U+0041 (the first on line 2)"
unknown="iconv knows no code page of that name, and no file has that name"

# refuses STATUS-LINE PROGRAM-AND-ARGUMENTS...: the program exits with 2 and
# writes exactly the one line given.
refuses() {
    local expected="$1"
    shift
    local err status
    err="$(timeout 60 "$@" 2>&1 >/dev/null)"
    status=$?
    [ "$status" -eq 2 ] || fail "$*: status $status, not 2"
    [ "$err" = "$expected" ] || fail "$*: said '$err', not '$expected'"
}

refuses "tavrendel-cli: Cannot use the code page bogus: $unknown" "$cli" --code-page bogus --version
refuses "tavrendel-cli: Cannot use the code page bogus (from TAVRENDEL_CODE_PAGE): $unknown" \
    env TAVRENDEL_CODE_PAGE=bogus "$cli" --version
refuses "tavrendel-cli: Cannot use the code page $work/font.txt: $bad" "$cli" export --code-page="$work/font.txt" x.gxt
refuses "tavrendel-cli: Cannot use the code page UTF-8: it is not a single-byte page: byte 0xC2 begins a longer sequence" \
    "$cli" --code-page UTF-8 --version
refuses "$(printf "tavrendel-cli: --code-page needs a code page\nTry 'tavrendel-cli export --help'.")" "$cli" export --code-page

# Cyrillic in, Cyrillic out; the same bytes read as windows-1252 are other letters.
printf '[MAIN]\nK=\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\n' >"$work/ru.txt"
"$cli" --code-page windows-1251 import "$work/ru.txt" "$work/ru.gxt" || fail "import in windows-1251"
[ "$(tail -c 14 "$work/ru.gxt" | od -An -tx1 | tr -d ' \n')" = "cf00f000e800e200e500f2000000" ] ||
    fail "the archive does not hold Привет in windows-1251, a 16-bit unit for each byte"
[ "$("$cli" export --code-page=windows-1251 "$work/ru.gxt")" = "$(cat "$work/ru.txt")" ] ||
    fail "export --code-page=windows-1251 does not give the text back"
[ "$(TAVRENDEL_CODE_PAGE=windows-1251 "$cli" export "$work/ru.gxt")" = "$(cat "$work/ru.txt")" ] ||
    fail "TAVRENDEL_CODE_PAGE=windows-1251 does not give the text back"
[ "$(TAVRENDEL_CODE_PAGE=bogus "$cli" export "$work/ru.gxt" --code-page windows-1251)" = "$(cat "$work/ru.txt")" ] ||
    fail "the option does not win over the environment"
[ "$("$cli" export "$work/ru.gxt")" = "$(printf '[MAIN]\nK=\xc3\x8f\xc3\xb0\xc3\xa8\xc3\xa2\xc3\xa5\xc3\xb2')" ] ||
    fail "without a page the bytes are not read as windows-1252"

if [ -n "$editor" ]; then
    refuses "tavrendel: Cannot use the code page bogus: $unknown" "$editor" --code-page bogus
    refuses "tavrendel: Cannot use the code page bogus: $unknown" "$editor" --code-page=bogus my.gxt
    refuses "tavrendel: Cannot use the code page bogus (from TAVRENDEL_CODE_PAGE): $unknown" \
        env TAVRENDEL_CODE_PAGE=bogus "$editor"
    refuses "tavrendel: Cannot use the code page $work/font.txt: $bad" "$editor" --code-page "$work/font.txt"
    refuses "tavrendel: --code-page needs a code page" "$editor" --code-page
    # Without a display the editor would stop in Qt: the page is refused first.
    refuses "tavrendel: Cannot use the code page bogus: $unknown" env -u QT_QPA_PLATFORM -u DISPLAY \
        -u WAYLAND_DISPLAY "$editor" --code-page bogus

    # --help, -h and --version at the head of the command line answer on
    # standard output with status 0 and open no window: without a display
    # Qt would end the editor with an error.
    for request in --help -h --version; do
        said="$(env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$editor" "$request" 2>"$work/err")"
        status=$?
        [ "$status" -eq 0 ] && [ ! -s "$work/err" ] || fail "tavrendel $request: status $status, $(cat "$work/err")"
        case "$request" in
        --version) expected="tavrendel [0-9]*Copyright*GNU GPL version 3 or later*NO WARRANTY*" ;;
        *) expected="Usage: tavrendel [[]--code-page PAGE] [[]ARCHIVE]*TAVRENDEL_CODE_PAGE*man tavrendel*/editor.md*" ;;
        esac
        # shellcheck disable=SC2053
        [[ "$said" == $expected ]] || fail "tavrendel $request said: $said"
    done
    # Any other command line names a file: ./--help opens the window (which
    # runs until it is closed, here by the timeout) and prints nothing.
    cp "$work/ru.gxt" "$work/--help"
    said="$(cd "$work" && timeout 3 "$editor" ./--help 2>&1)"
    status=$?
    [ "$status" -eq 124 ] && [ -z "$said" ] || fail "tavrendel ./--help: status $status, not a window: $said"
fi
exit $((failures > 0))
