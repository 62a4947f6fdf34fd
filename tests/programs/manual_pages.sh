#!/usr/bin/env bash
# The installed manual pages: each passes mandoc's lint and renders through
# man without a warning from groff (as lintian renders it); and
# tavrendel-cli(1) says what the installed tool's --help says:
# - the commands of `tavrendel-cli --help` are the items of its Commands list
#   and the commands of its SYNOPSIS;
# - the SYNOPSIS of each command has the words of the usage of
#   `tavrendel-cli COMMAND --help`, its options and operands, and no other;
# - each option that `tavrendel-cli COMMAND --help` names is described in the
#   command's item of the Commands list or in the Options list, each option
#   of `tavrendel-cli --help` somewhere, and the page names no option that no
#   --help names;
# - the pages are headed with the project and its version;
# - every example runs as written;
# - each environment variable that the tool reads (a getenv of the folders it
#   is built from, or a TAVRENDEL_ variable its help names) is described under
#   ENVIRONMENT, and no other; the editor's page describes those it reads.
# The page is read as mdoc: commands are Cm, options Fl, operands Ar.
# Usage: manual_pages.sh CMAKE BUILD-FOLDER SOURCE-FOLDER
set -euo pipefail
cmake="$1" build="$2" source="$3"
fail() { echo "FAIL: $*" >&2; failed=1; }
failed=
need() { # PROGRAM PACKAGE
    command -v "$1" >/dev/null || { fail "$1 is missing: install $2 (./test installs it, from tools/packages.sh)"; exit 1; }
}
need mandoc mandoc
need man man-db

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/usr"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
cli="$prefix/bin/tavrendel-cli"
pages="$prefix/share/man/man1"
[ -f "$pages/tavrendel-cli.1" ] || { fail "tavrendel-cli.1 is not installed in share/man/man1"; exit 1; }

for page in "$pages"/*.1; do
    name="$(basename "$page")"
    # Style messages included. Only the cross-references are left out: they
    # are looked up in the manuals installed on this machine.
    report="$(mandoc -Tlint -W style "$page" 2>&1 | grep -v -e 'referenced manual not found' -e 'mandoc\.db' || true)"
    [ -z "$report" ] || fail "mandoc -Tlint $name:
$report"
    report="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
    [ -z "$report" ] || fail "man --warnings $name: $report"
    grep -q '^NAME' <<<"$(MANWIDTH=80 MANPAGER=cat man -M "$prefix/share/man" "${name%.1}" 2>/dev/null)" \
        || fail "man does not show $name from the install tree"
done

# The mdoc page as lines SECTION|SUBSECTION|ITEM|MACRO|WORD, one for each
# word of a macro line: ITEM is the command of an entry of the SYNOPSIS or of
# an item of the Commands list, the words up to the next.
mdocWords() {
    awk '
    BEGIN {
        split("Ac Ao Ap Aq Ar Bc Bo Bq Brc Bro Brq Cm Dc Do Dq Dv Ec Em Eo Er Ev Fa Fl Ic It Li Nm No Ns " \
              "Oc Oo Op Pa Pc Pf Po Pq Qc Ql Qo Qq Sc So Sq Sx Sy Ta Tn Va Xc Xo Xr", list, " ")
        for (i in list) macro[list[i]] = 1
        split("( ) [ ] . , : ; ? ! |", list, " ")
        for (i in list) delimiter[list[i]] = 1
    }
    /^\.\\"/ { next }
    /^\.Sh / { section = substr($0, 5); sub_ = ""; item = ""; next }
    /^\.Ss / { sub_ = substr($0, 5); item = ""; next }
    /^\./ {
        first = substr($1, 2)
        if (section == "SYNOPSIS" && first == "Nm") item = ""
        if (sub_ == "Commands" && first == "It" && $2 == "Cm") item = $3
        current = first
        for (i = 2; i <= NF; i++) {
            if ($i in macro) { current = $i; continue }
            if ($i in delimiter) continue
            if (section == "SYNOPSIS" && current == "Cm" && item == "") item = $i
            print section "|" sub_ "|" item "|" current "|" $i
        }
    }' "$1"
}
# The options of the words given: each -X or --XX of MACRO Fl.
options() { awk -F'|' '$4 == "Fl" && $5 != "\\-" { print "-" $5 }' | sort -u; }
# The options a help text names.
helpOptions() { { grep -oE '(^|[][ (|,;])--?[A-Za-z][A-Za-z0-9-]*' || true; } | sed 's/^[^-]*//' | sort -u; }
# Lines of $1 that $2 lacks.
missing() { comm -23 <(sort -u <<<"$1") <(sort -u <<<"$2"); }

words="$(mdocWords "$pages/tavrendel-cli.1")"
help="$("$cli" --help)"
commands="$(sed -n '/^Commands:/,/^$/p' <<<"$help" | awk '/^  [^ ]/ { print $1 }' | sort -u)"
[ -n "$commands" ] || fail "'tavrendel-cli --help' lists no commands"
listed="$(awk -F'|' '$2 == "Commands" && $3 != "" { print $3 }' <<<"$words" | sort -u)"
synopsis="$(awk -F'|' '$1 == "SYNOPSIS" && $3 != "" { print $3 }' <<<"$words" | sort -u)"
for command in $(missing "$commands" "$listed"); do
    fail "tavrendel-cli.1: the Commands list has no item for '$command', which 'tavrendel-cli --help' lists"
done
for command in $(missing "$listed" "$commands"); do
    fail "tavrendel-cli.1: the Commands list has '$command', which 'tavrendel-cli --help' does not list"
done
for command in $(missing "$commands" "$synopsis"); do
    fail "tavrendel-cli.1: the SYNOPSIS has no line for '$command', which 'tavrendel-cli --help' lists"
done
for command in $(missing "$synopsis" "$commands"); do
    fail "tavrendel-cli.1: the SYNOPSIS has '$command', which 'tavrendel-cli --help' does not list"
done

global="$(awk -F'|' '$2 == "Options"' <<<"$words" | options)"
allHelp="$help"
for command in $commands; do
    commandHelp="$("$cli" "$command" --help)"
    allHelp+=$'\n'"$commandHelp"
    # The words of the usage, its lines up to the first empty one, an
    # option=VALUE as two.
    usage="$(sed '/^$/q' <<<"$commandHelp" | sed -E "s/^(Usage|   or): tavrendel-cli $command//" | tr '[]|=' '    ' \
        | tr -s ' ' '\n' | awk '$0 != "" && $0 != "..."' | sort -u)"
    said="$(awk -F'|' -v c="$command" '$1 == "SYNOPSIS" && $3 == c && ($4 == "Fl" || $4 == "Ar")' <<<"$words")"
    said="$( (options <<<"$said"; awk -F'|' '$4 == "Ar" { print $5 }' <<<"$said") | sort -u)"
    for word in $(missing "$usage" "$said"); do
        fail "tavrendel-cli.1: the SYNOPSIS of '$command' lacks $word, which 'tavrendel-cli $command --help' has in its usage line"
    done
    for word in $(missing "$said" "$usage"); do
        fail "tavrendel-cli.1: the SYNOPSIS of '$command' has $word, which the usage line of 'tavrendel-cli $command --help' has not"
    done
    described="$(awk -F'|' -v c="$command" '$2 == "Commands" && $3 == c' <<<"$words" | options)"
    for option in $(missing "$(helpOptions <<<"$commandHelp")" "$described"$'\n'"$global"); do
        fail "tavrendel-cli.1: option $option, which 'tavrendel-cli $command --help' names, is described neither in the item of '$command' in the Commands list nor in the Options list"
    done
done
for option in $(missing "$(helpOptions <<<"$help")" "$(options <<<"$words")"); do
    fail "tavrendel-cli.1: option $option, which 'tavrendel-cli --help' names, is nowhere on the page"
done
for option in $(missing "$(options <<<"$words")" "$(helpOptions <<<"$allHelp")"); do
    fail "tavrendel-cli.1: names option $option, which no --help of tavrendel-cli names"
done

# ENVIRONMENT: the variables the program reads.
environment() { # PAGE
    mdocWords "$1" | awk -F'|' '$1 == "ENVIRONMENT" && $4 == "Ev" { print $5 }' | sort -u
}
readBy() { # FOLDER...
    local folder
    for folder in "$@"; do
        find "$source/$folder" -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) -exec cat {} +
    done | { grep -oE 'getenv\("[A-Za-z_][A-Za-z0-9_]*"\)' || true; } | sed 's/getenv("\(.*\)")/\1/' | sort -u
}
read="$( (readBy cli gxt archive; grep -ohE 'TAVRENDEL_[A-Z0-9_]+' <<<"$allHelp" || true) | sort -u)"
for variable in $(missing "$read" "$(environment "$pages/tavrendel-cli.1")"); do
    fail "tavrendel-cli.1: ENVIRONMENT does not describe $variable, which tavrendel-cli reads"
done
for variable in $(missing "$(environment "$pages/tavrendel-cli.1")" "$read"); do
    fail "tavrendel-cli.1: ENVIRONMENT describes $variable, which tavrendel-cli does not read"
done
if [ -f "$pages/tavrendel.1" ]; then
    for variable in $(missing "$(readBy window editor commands gxt archive)" "$(environment "$pages/tavrendel.1")"); do
        fail "tavrendel.1: ENVIRONMENT does not describe $variable, which tavrendel reads"
    done
fi

# The head and foot of each page as man shows it: the project and its
# version, not the "BSD General Commands Manual" of an empty .Os.
version="$(sed -n 's/^project(Tavrendel VERSION \([^ )]*\).*/\1/p' "$source/CMakeLists.txt")"
for page in "$pages"/*.1; do
    shown="$(MANWIDTH=80 MANPAGER=cat man -l "$page" 2>/dev/null)"
    head -n 1 <<<"$shown" | grep -q 'Tavrendel General Commands Manual' \
        || fail "$(basename "$page") is headed: $(head -n 1 <<<"$shown")"
    tail -n 1 <<<"$shown" | grep -q "^Tavrendel $version " \
        || fail "$(basename "$page") ends: $(tail -n 1 <<<"$shown")"
done

# Each example of both pages, every line of an EXAMPLES display that begins
# with "$ ", runs as written with the installed programs, in a folder that
# holds the archives the examples name: the tool's with status 0, the
# editor's until it is closed (here by a timeout), with nothing said.
examples() { # PAGE
    awk '/^\.Sh / { inside = ($2 == "EXAMPLES") } inside && /^\.Bd -literal/ { shown = 1; next }
        /^\.Ed/ { shown = 0 } inside && shown && /^\$ / { print substr($0, 3) }' "$1"
}
ran="$work/examples"
mkdir -p "$ran/bin" "$ran/home/mods"
mkdir -m 700 "$ran/run"
# less is only where the page sends its reader; here it reads to the end.
printf '#!/bin/sh\ncat >/dev/null\n' >"$ran/bin/less"
chmod +x "$ran/bin/less"
printf '[MAIN]\nBYE=Bye\nHI=Hi\n' | "$cli" import - "$ran/main.gxt"
printf '[MAIN]\nBYE=Bye!\nHI=Hi\nNEW=New\n' | "$cli" import - "$ran/main-2.gxt"
printf '[MAIN]\nHI=\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\n' \
    | "$cli" --code-page windows-1251 import - "$ran/main-ru.gxt"
cp "$ran/main.gxt" "$ran/home/mods/main.gxt"
git -C "$ran" init -q
count=0
for page in "$pages"/*.1; do
    while IFS= read -r example; do
        count=$((count + 1))
        case "$example" in
        tavrendel\ *)
            status=0
            said="$(cd "$ran" && HOME="$ran/home" PATH="$prefix/bin:$ran/bin:$PATH" QT_QPA_PLATFORM=offscreen \
                XDG_RUNTIME_DIR="$ran/run" timeout 3 bash -c "$example" 2>&1)" || status=$?
            [ "$status" -eq 124 ] && [ -z "$said" ] \
                || fail "$(basename "$page"): '$example' did not keep a window open (status $status): $said" ;;
        *)
            said="$(cd "$ran" && HOME="$ran/home" PATH="$prefix/bin:$ran/bin:$PATH" bash -c "$example" 2>&1)" \
                || fail "$(basename "$page"): '$example' failed: $said" ;;
        esac
    done < <(examples "$page")
done
[ "$count" -ge 10 ] || fail "only $count examples found on the pages"

[ -z "$failed" ] || exit 1
echo "the manual pages pass mandoc's lint and man, tavrendel-cli(1) says what its --help says, and their examples run"
