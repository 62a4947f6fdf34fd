#!/usr/bin/env bash
# A translation in another code page than its source's, the whole way as
# docs/translating.md gives it, through the built tool and gettext's own
# programs, for windows-1251, KOI8-R and a font's mapping file: the template
# of an English archive in windows-1252 (made without a page), msginit, the
# msgstrs filled in as a PO editor writes them (polib's own writer), msgfmt's
# check, po2gxt with the translation's page; every translation lands. Then
# the next version (5 texts changed, a key added) through msgmerge -N: every
# unchanged translation survives. And gxt2po -t of the new source with the
# old translation: a warning that the keys differ, and with
# --previous-source each changed key fuzzy with its old text as #| msgid.
# Usage: translation_pages.sh PATH-OF-tavrendel-cli
set -uo pipefail
cli="$(realpath "$1")"
failed=
fail() { echo "FAIL: $*" >&2; failed=1; }
python=/usr/bin/python3 # Debian's, with python3-polib
for program in msginit msgfmt msgmerge "$python"; do
    command -v "$program" >/dev/null || { fail "$program is missing (./test installs it, from tools/packages.sh)"; exit 1; }
done
"$python" -c 'import polib' 2>/dev/null || { fail "polib is missing: install python3-polib"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
unset TAVRENDEL_CODE_PAGE TAVRENDEL_SOURCE_CODE_PAGE TAVRENDEL_TRANSLATION_CODE_PAGE
export LC_ALL=C.UTF-8

# The sources: 240 keys in windows-1252 (é, ’ and — among them); the next
# version changes the texts of 5 keys and adds one.
"$python" - <<'EOF'
def source(version):
    lines = ["[MAIN]"]
    for i in range(240):
        text = f"Caf\u00e9 Nuit \u2014 pier {i}, it\u2019s {i * 11}"
        if version == 2 and i % 48 == 7:
            text = f"Caf\u00e9 Nuit \u2014 pier {i + 1}, it\u2019s ${i * 11 + 250}"
        lines.append(f"K{i:03d}={text}")
    if version == 2:
        lines.append("K999=Welcome home")
    return "\n".join(lines) + "\n"
open("en.txt", "w", encoding="utf-8").write(source(1))
open("en-2.txt", "w", encoding="utf-8").write(source(2))
EOF
"$cli" import en.txt en.gxt && "$cli" import en-2.txt en-2.gxt || fail "import of the English texts"

# A font's table: ASCII, and Cyrillic where windows-1251 has it.
{
    for byte in $(seq 32 126); do printf '0x%02X\t0x%04X\n' "$byte" "$byte"; done
    printf '0x0A\t0x000A\n0x0D\t0x000D\n0xA8\t0x0401\n0xB8\t0x0451\n'
    for byte in $(seq 192 255); do printf '0x%02X\t0x%04X\n' "$byte" $((byte - 192 + 0x410)); done
} >font.txt

# The template, made once for every language, in the source's page.
"$cli" gxt2po -P en.gxt en.pot || fail "gxt2po -P"
grep -qx '"X-Tavrendel-Source-Code-Page: windows-1252\\n"' en.pot || fail "the template does not name the source's page"
grep -q 'X-Tavrendel-Code-Page' en.pot && fail "the template names a translation's page"
grep -qx 'msgid "Café Nuit — pier 0, it’s 0"' en.pot || fail "the template's msgid is not the source's text: $(grep -m1 '^msgid "C' en.pot)"

# fill PO: each msgstr by its msgctxt, in Cyrillic with ё (every third one
# decomposed, as some editors write it), saved by polib.
fill() {
    "$python" - "$1" <<'EOF'
import sys, polib
po = polib.pofile(sys.argv[1])
for entry in po:
    if entry.obsolete:
        continue
    n = int(entry.msgctxt.split("/K")[1])
    yo = "\u0435\u0308" if n % 3 == 0 else "\u0451"
    entry.msgstr = f"Кафе Ночь: причал {n}, ещ{yo} {n * 11}"
po.save(sys.argv[1])
EOF
}

# count PO KIND: how many entries are translated (not fuzzy) with the msgstr
# that fill gives them, or fuzzy with a previous msgid ("changed").
count() {
    "$python" - "$1" "$2" <<'EOF'
import sys, unicodedata, polib
po = polib.pofile(sys.argv[1])
total = 0
for entry in po:
    if entry.obsolete or not entry.msgctxt:
        continue
    n = int(entry.msgctxt.split("/K")[1])
    expected = f"Кафе Ночь: причал {n}, ещё {n * 11}"
    if sys.argv[2] == "landed":
        total += (not entry.fuzzy and unicodedata.normalize("NFC", entry.msgstr) == expected)
    else:
        total += bool(entry.fuzzy and entry.previous_msgid and entry.previous_msgid != entry.msgid
                      and entry.msgstr == expected)
print(total)
EOF
}

for page in windows-1251 KOI8-R font.txt; do
    dir="run-${page%.txt}"
    mkdir "$dir" && cd "$dir" || exit 1
    given="$page"
    [ "$page" = font.txt ] && given="$work/font.txt"
    msginit --no-translator --locale=ru -i ../en.pot -o ru.po 2>/dev/null || fail "$page: msginit"
    fill ru.po
    report="$(msgfmt -c -o /dev/null ru.po 2>&1)" || fail "$page: msgfmt -c refuses the PO: $report"

    err="$("$cli" po2gxt -t ../en.gxt ru.po ru.gxt --translation-code-page "$given" 2>&1)" || fail "$page: po2gxt: $err"
    [ "$err" = "po2gxt: 240 translated, 0 fuzzy (not used), 0 untranslated, 0 warnings" ] || fail "$page: po2gxt said: $err"
    # What landed, read back in the translation's page.
    "$cli" gxt2po -t ../en.gxt ru.gxt back.po --translation-code-page "$given" --language ru || fail "$page: gxt2po -t"
    landed="$(count back.po landed)"
    [ "$landed" = 240 ] || fail "$page: $landed of 240 translations landed"
    report="$(msgfmt -c -o /dev/null back.po 2>&1)" || fail "$page: msgfmt -c refuses the PO of gxt2po -t: $report"
    [ -z "$report" ] || fail "$page: msgfmt -c on the PO of gxt2po -t: $report"
    # That PO names both pages; po2gxt takes an iconv page from it, and a
    # mapping file only from the command line, under any path.
    if [ "$page" = font.txt ]; then
        grep -q '^"X-Tavrendel-Code-Page: font.txt (digest [0-9a-f]\{16\})\\n"$' back.po || fail "the PO does not name the font by its digest"
        err="$("$cli" po2gxt -t ../en.gxt back.po again.gxt 2>&1)"
        [ $? = 2 ] && [ ! -e again.gxt ] || fail "po2gxt read a mapping file that only the PO names: $err"
        cp ../font.txt copy.txt
        "$cli" po2gxt -t ../en.gxt back.po again.gxt --translation-code-page ./copy.txt 2>/dev/null || fail "po2gxt with the font's copy"
    else
        "$cli" po2gxt -t ../en.gxt back.po again.gxt 2>/dev/null || fail "$page: po2gxt without a page"
    fi
    cmp -s ru.gxt again.gxt || fail "$page: the PO of gxt2po -t does not give the same archive"

    # The next version: its template, without a page, and msgmerge -N.
    "$cli" gxt2po -P ../en-2.gxt en.pot || fail "$page: gxt2po -P of version 2"
    msgmerge --quiet --update --backup=none --previous -N ru.po en.pot || fail "$page: msgmerge"
    survived="$(count ru.po landed)"
    [ "$survived" = 235 ] || fail "$page: $survived of the 235 unchanged translations survived msgmerge"
    err="$("$cli" po2gxt -t ../en-2.gxt ru.po ru-2.gxt --translation-code-page "$given" 2>&1)" || fail "$page: po2gxt of version 2: $err"
    [ "$err" = "po2gxt: 235 translated, 0 fuzzy (not used), 6 untranslated, 0 warnings" ] || fail "$page: po2gxt of version 2 said: $err"

    # The new source with the old translation: a warning, and with the old
    # source the five changed keys fuzzy, each with its old text.
    err="$("$cli" gxt2po -t ../en-2.gxt ru.gxt pair.po --translation-code-page "$given" 2>&1)" || fail "$page: gxt2po -t of version 2"
    case "$err" in *"do not hold the same keys"*"--previous-source"*) ;; *) fail "$page: no warning of the keys that differ: $err" ;; esac
    err="$("$cli" gxt2po -t ../en-2.gxt ru.gxt pair.po --previous-source ../en.gxt --translation-code-page "$given" --language ru --force 2>&1)" \
        || fail "$page: gxt2po -t --previous-source: $err"
    [ "$err" = "gxt2po: 5 translations of a changed source text marked fuzzy" ] || fail "$page: gxt2po -t --previous-source said: $err"
    [ "$(count pair.po changed)" = 5 ] || fail "$page: not 5 fuzzy entries with their old source text: $(grep -c '^#| msgid' pair.po)"
    [ "$(count pair.po landed)" = 235 ] || fail "$page: not 235 finished translations beside them"
    msgfmt -c -o /dev/null pair.po || fail "$page: msgfmt -c refuses the PO with previous msgids"
    err="$("$cli" po2gxt --strict -t ../en-2.gxt pair.po pair.gxt --translation-code-page "$given" 2>&1)" || fail "$page: po2gxt --strict: $err"
    [ "$err" = "po2gxt: 235 translated, 5 fuzzy (not used), 1 untranslated, 0 warnings" ] || fail "$page: po2gxt of the paired PO said: $err"
    cd "$work" || exit 1
done

[ -z "$failed" ] || exit 1
echo "translations in windows-1251, KOI8-R and a font's table go through gettext's programs and land, every one"
