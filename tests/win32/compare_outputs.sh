#!/usr/bin/env bash
# The Windows tool gives what the Linux tool gives, byte for byte: the same
# commands on the same inputs, each program in a folder of its own with the
# same files, and their standard output, standard error, exit status and
# the files they write compared. The archives come from the benchmarks'
# generator (every byte from 1 to 255 in the texts) and from the Linux
# tool's import of text forms written here; the commands are export and
# import (to files and to standard output, in several code pages), check,
# gxt2po (template and translation), po2gxt, and refusals whose words are
# the program's own (the system's words for an error differ by design).
# Usage: compare_outputs.sh LINUX-tavrendel-cli GENERATOR WINE-RUN WINDOWS-tavrendel-cli.exe
set -euo pipefail
linux="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
generate="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
wineRun="$(cd "$(dirname "$3")" && pwd)/$(basename "$3")"
windows="$(cd "$(dirname "$4")" && pwd)/$(basename "$4")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# The PO files' dates come from here, on both systems.
export SOURCE_DATE_EPOCH=1700000000
unset TAVRENDEL_CODE_PAGE TAVRENDEL_SOURCE_CODE_PAGE TAVRENDEL_TRANSLATION_CODE_PAGE

# The inputs, in one folder that each program gets a copy of.
mkdir inputs
"$generate" inputs/small.gxt 3 20 30 >/dev/null
"$generate" inputs/large.gxt 12 400 60 >/dev/null
"$generate" inputs/empty.gxt 1 0 0 >/dev/null
printf '[MAIN]\nBYE=Bye\nHI=Hi\\r\\nthere\n[XTRA]\nK1=Yo!\n' >inputs/worked.txt
printf '[MAIN]\nCAFE=Caf\xc3\xa9 Nuit\nYES=Yes\nb=lower\n' >inputs/cafe.txt
printf '[MAIN]\nCAFE=\xd0\x9a\xd0\xb0\xd1\x84\xd0\xb5\nYES=\xd0\x94\xd0\xb0\n' >inputs/cafe-ru.txt
printf '[MAIN]\nOK=x\nK-1=bad\n' >inputs/bad.txt
printf 'TABL' >inputs/broken.gxt
printf 'not an archive\n' >inputs/notes.txt
(
    cd inputs
    "$linux" import worked.txt worked.gxt
    "$linux" import cafe.txt cafe.gxt
    "$linux" import cafe-ru.txt cafe-ru.gxt --code-page windows-1251
    # A translation to go back: the template's msgstrs filled.
    "$linux" gxt2po -t cafe.gxt cafe-ru.gxt ru.po --translation-code-page windows-1251 --language ru 2>/dev/null
)
cp -r inputs linux
cp -r inputs windows

cases=0
failures=0
# run NAME STDIN ARGUMENT...: runs both tools in their folders with the
# arguments (STDIN, a file of the folder, or - for none) and compares what
# they gave.
run() {
    local name="$1" input="$2"
    shift 2
    local side program
    for side in linux windows; do
        local stdin=/dev/null
        [ "$input" = - ] || stdin="$input"
        local status=0
        if [ "$side" = linux ]; then
            (cd linux && "$linux" "$@" <"$stdin" >"../$name.linux.out" 2>"../$name.linux.err") || status=$?
        else
            (cd windows && "$wineRun" "$windows" "$@" <"$stdin" >"../$name.windows.out" 2>"../$name.windows.err") \
                || status=$?
        fi
        echo "$status" >"$name.$side.status"
    done
    cases=$((cases + 1))
    for part in out err status; do
        if ! cmp -s "$name.linux.$part" "$name.windows.$part"; then
            failures=$((failures + 1))
            echo "FAIL: $name ($*): the standard ${part/out/output} differs" >&2
            diff <(od -c "$name.linux.$part" | head -n 20) <(od -c "$name.windows.$part" | head -n 20) >&2 || true
        fi
    done
}

for archive in small large empty worked cafe; do
    run "export-$archive" - export "$archive.gxt"
    run "export-$archive-1251" - export "$archive.gxt" --code-page windows-1251
    run "export-$archive-koi8" - export "$archive.gxt" "$archive-koi8.txt" --code-page KOI8-R
    run "export-$archive-file" - export "$archive.gxt" "$archive.txt"
    run "check-$archive" - check "$archive.gxt"
    run "check-strict-$archive" - check --strict "$archive.gxt"
    run "import-$archive" - import "$archive.txt" "$archive-again.gxt"
    run "import-$archive-stdout" - import "$archive.txt" -
    run "import-$archive-stdin" "$archive.txt" import - "$archive-stdin.gxt"
    run "template-$archive" - gxt2po -P "$archive.gxt" "$archive.pot"
    run "template-$archive-stdout" - gxt2po -P "$archive.gxt" -
done
run translation-file - gxt2po -t cafe.gxt cafe-ru.gxt ru-again.po --translation-code-page windows-1251 --language ru
run translation-stdout - gxt2po -t small.gxt large.gxt -
run po2gxt-file - po2gxt -t cafe.gxt ru.po ru.gxt --translation-code-page windows-1251
run po2gxt-stdout - po2gxt -t cafe.gxt ru.po - --code-page windows-1251
run po2gxt-stdin ru.po po2gxt -t cafe.gxt - ru-stdin.gxt --translation-code-page CP1251
run po2gxt-wrong-page - po2gxt -t cafe.gxt ru.po wrong.gxt --translation-code-page windows-1252
run po2gxt-template - po2gxt -t small.gxt small.pot small-po.gxt --strict
run mapping-file - export cafe.gxt --code-page ru.po
run bad-text - import bad.txt bad.gxt
run bad-text-stdin bad.txt import - bad.gxt
run broken-archive - check broken.gxt
run broken-export - export broken.gxt
run not-an-archive - import worked.txt notes.txt
run forced - import worked.txt notes.txt --force
run text-over-archive - export worked.gxt small.gxt
run usage - export
run unknown-command - frobnicate
run help - --help
run po2gxt-help - po2gxt --help
run version - --version

# What each wrote in its folder.
if ! diff -r linux windows >diff.txt; then
    failures=$((failures + 1))
    echo "FAIL: the files written differ:" >&2
    head -n 20 diff.txt >&2
fi
echo "$cases commands compared, $failures differences"
[ "$failures" -eq 0 ]
