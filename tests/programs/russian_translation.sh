#!/usr/bin/env bash
# A Russian translation the whole way, through the built tool and gettext's
# own programs: the template of an English archive in windows-1251, a PO that
# msginit makes of it, its msgstrs in Cyrillic (some of them decomposed, as
# some editors write them), msgfmt's check, po2gxt without a page (the PO
# names it), and the export in windows-1251 shows the Cyrillic, composed.
# Then a key renamed in the next version, through msgmerge -N: its
# translation is left untranslated, and the old one stays as an obsolete
# entry.
# Usage: russian_translation.sh PATH-OF-tavrendel-cli
set -uo pipefail
cli="$1"
fail() { echo "FAIL: $*" >&2; failed=1; }
failed=
for program in msginit msgfmt msgmerge; do
    command -v "$program" >/dev/null || { fail "$program is missing: install gettext (./test installs it, from tools/packages.sh)"; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
unset TAVRENDEL_CODE_PAGE
export LC_ALL=C.UTF-8

# й and ё decomposed: и and е with U+0306 and U+0308.
short_i=$'\xd0\xb8\xcc\x86' yo=$'\xd0\xb5\xcc\x88'
printf '[MAIN]\nBYE=Goodbye\nHI=Hello\nMORE=More\n[MENU]\nNEW=New game\nPLAY=Play\n' >en.txt
"$cli" import en.txt en.gxt || fail "import of the English text"
"$cli" gxt2po --code-page windows-1251 -P en.gxt main.pot || fail "gxt2po -P"
grep -qx '"X-Tavrendel-Source-Code-Page: windows-1251\\n"' main.pot || fail "the template does not name its page"
msginit --no-translator --locale=ru -i main.pot -o ru.po 2>/dev/null || fail "msginit"

# Fills each msgstr by its msgid.
awk -v i="$short_i" -v yo="$yo" '
    BEGIN {
        t["Goodbye"] = "Пока"; t["Hello"] = "Привет"; t["More"] = "Ещ" yo
        t["New game"] = "Новая игра"; t["Play"] = "Игра" i
    }
    /^msgid "/ { id = substr($0, 8, length($0) - 8) }
    /^msgstr ""$/ && id in t { print "msgstr \"" t[id] "\""; next }
    { print }' ru.po >filled.po && mv filled.po ru.po
report="$(msgfmt -c -o /dev/null ru.po 2>&1)" || fail "msgfmt -c refuses the PO: $report"
[ -z "$report" ] || fail "msgfmt -c: $report"

err="$("$cli" po2gxt -t en.gxt ru.po ru.gxt 2>&1)" || fail "po2gxt: $err"
[ "$err" = "po2gxt: 5 translated, 0 fuzzy (not used), 0 untranslated, 0 warnings" ] || fail "po2gxt said: $err"
expected="[MAIN]
BYE=Пока
HI=Привет
MORE=Ещё
[MENU]
NEW=Новая игра
PLAY=Играй"
got="$("$cli" export --code-page windows-1251 ru.gxt)" || fail "export"
[ "$got" = "$expected" ] || fail "the translated archive exports as
$got"
# A translation that names its language passes msgfmt's check as it is.
"$cli" gxt2po --code-page windows-1251 -t en.gxt ru.gxt --language ru back.po || fail "gxt2po -t"
report="$(msgfmt -c -o /dev/null back.po 2>&1)" || fail "msgfmt -c refuses the PO of gxt2po -t: $report"
[ -z "$report" ] || fail "msgfmt -c on the PO of gxt2po -t: $report"
# That PO names the page of its msgstrs: another one given is refused.
err="$("$cli" po2gxt --code-page KOI8-R -t en.gxt back.po other.gxt 2>&1)"
[ $? = 2 ] && [ ! -e other.gxt ] || fail "po2gxt of a windows-1251 PO in KOI8-R: $err"

# The next version renames HI to GREET: msgmerge -N leaves GREET untranslated
# and keeps HI's translation as an obsolete entry.
sed 's/^HI=/GREET=/' en.txt >en2.txt
"$cli" import en2.txt en2.gxt && "$cli" gxt2po --code-page windows-1251 -P en2.gxt main.pot || fail "version 2"
msgmerge --quiet --update --backup=none -N ru.po main.pot || fail "msgmerge"
grep -qx '#~ msgctxt "MAIN/HI"' ru.po && grep -qx '#~ msgstr "Привет"' ru.po \
    || fail "msgmerge -N does not keep the old translation as obsolete: $(cat ru.po)"
grep -A2 -x 'msgctxt "MAIN/GREET"' ru.po | grep -qx 'msgstr ""' || fail "GREET is translated after msgmerge -N"
err="$("$cli" po2gxt -t en2.gxt ru.po ru2.gxt 2>&1)" || fail "po2gxt of version 2: $err"
[ "$err" = "po2gxt: 4 translated, 0 fuzzy (not used), 1 untranslated, 0 warnings" ] || fail "po2gxt said: $err"

[ -z "$failed" ] || exit 1
echo "a Russian translation goes from the archive through gettext's programs and back, in windows-1251"
