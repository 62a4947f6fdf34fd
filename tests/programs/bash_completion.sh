#!/usr/bin/env bash
# The bash completion of tavrendel-cli, as installed: bash-completion finds it
# through the install tree's data folder and loads it for tavrendel-cli; then
# it completes, in a folder of archives, PO files and others, each line of the
# table below to the words given there. The same table is completed once more
# by the file sourced in a bash without bash-completion. Finally, the options
# it offers for each command are those that the command's --help names.
# Usage: bash_completion.sh CMAKE BUILD-FOLDER
set -euo pipefail
cmake="$1" build="$2"
fail() { echo "FAIL: $*" >&2; failed=1; }
failed=
helpers=/usr/share/bash-completion/bash_completion
[ -f "$helpers" ] || { fail "$helpers is missing: install bash-completion (./test installs it, from tools/packages.sh)"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/usr"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
cli="$prefix/bin/tavrendel-cli"
installed="$(find "$prefix" -path '*/bash-completion/completions/tavrendel-cli')"
[ -n "$installed" ] || { fail "no completion installed in a bash-completion/completions folder"; exit 1; }

mkdir -p "$work/home" "$work/files/sub" "$work/files/my dir"
cd "$work/files"
touch main.gxt OLD.GXT -- -x.gxt de.po fr.po main.pot notes.txt sub/inner.gxt sub/inner.po

# LINE|WORDS: the command line up to the cursor, and the words it completes to
# (all files and folders where the completion leaves it to bash: none here).
cases="tavrendel-cli |check|export|gxt2po|import|po2gxt
tavrendel-cli po|po2gxt
tavrendel-cli -|--code-page|--help|--version|-h
tavrendel-cli frob |
tavrendel-cli export |-x.gxt|OLD.GXT|main.gxt|my dir|sub
tavrendel-cli export m|main.gxt|my dir
tavrendel-cli export sub/|sub/inner.gxt
tavrendel-cli export main.gxt |-x.gxt|OLD.GXT|de.po|fr.po|main.gxt|main.pot|my dir|notes.txt|sub
tavrendel-cli export main.gxt out.txt |
tavrendel-cli export -|--code-page|--force|--help|--version|-h
tavrendel-cli export -- -|-x.gxt
tavrendel-cli import |-x.gxt|OLD.GXT|de.po|fr.po|main.gxt|main.pot|my dir|notes.txt|sub
tavrendel-cli import notes.txt |-x.gxt|OLD.GXT|main.gxt|my dir|sub
tavrendel-cli import --force notes.txt O|OLD.GXT
tavrendel-cli import -|--code-page|--force|--help|--version|-h
tavrendel-cli check --strict |-x.gxt|OLD.GXT|main.gxt|my dir|sub
tavrendel-cli check -|--code-page|--help|--strict|--version|-h
tavrendel-cli check --strict --|--code-page|--help|--version
tavrendel-cli gxt2po |-x.gxt|OLD.GXT|main.gxt|my dir|sub
tavrendel-cli gxt2po -|--code-page|--force|--help|--language|--previous-source|--source-code-page|--translation-code-page|--version|-P|-h|-t
tavrendel-cli gxt2po -P -|--code-page|--force|--help|--source-code-page|--version|-h
tavrendel-cli gxt2po -P main.gxt |main.pot|my dir|sub
tavrendel-cli gxt2po -t main.gxt |-x.gxt|OLD.GXT|main.gxt|my dir|sub
tavrendel-cli gxt2po -t main.gxt OLD.GXT |de.po|fr.po|my dir|sub
tavrendel-cli gxt2po -t main.gxt OLD.GXT sub/|sub/inner.po
tavrendel-cli po2gxt -t |-x.gxt|OLD.GXT|main.gxt|my dir|sub
tavrendel-cli po2gxt -t main.gxt |de.po|fr.po|main.pot|my dir|sub
tavrendel-cli po2gxt -t main.gxt de.po |-x.gxt|OLD.GXT|main.gxt|my dir|sub
tavrendel-cli po2gxt main.gxt de.po --fuzzy -|--code-page|--force|--help|--source-code-page|--strict|--translation-code-page|--version|-h|-t
tavrendel-cli --code-page windows-1251 |check|export|gxt2po|import|po2gxt
tavrendel-cli --code-page=KOI8-R e|export
tavrendel-cli --code-page KOI|KOI8-R|KOI8-U
tavrendel-cli po2gxt --translation-code-page KOI|KOI8-R|KOI8-U
tavrendel-cli gxt2po -t main.gxt OLD.GXT x.po --previous-source |-x.gxt|OLD.GXT|main.gxt|my dir|sub
tavrendel-cli check --code-page ISO-8859-1|ISO-8859-1|ISO-8859-15
tavrendel-cli export --code-page m|main.gxt|main.pot|my dir
tavrendel-cli export --code-page KOI8-R |-x.gxt|OLD.GXT|main.gxt|my dir|sub
tavrendel-cli --code-page CP866 po2gxt -t main.gxt |de.po|fr.po|main.pot|my dir|sub
tavrendel-cli gxt2po -t --language de main.gxt |-x.gxt|OLD.GXT|main.gxt|my dir|sub
tavrendel-cli gxt2po -t --language |
tavrendel-cli gxt2po -t --language=de main.gxt OLD.GXT |de.po|fr.po|my dir|sub
tavrendel-cli export --code-page=win|windows-1250|windows-1251|windows-1252|windows-1253|windows-1254|windows-1255|windows-1256|windows-1257|windows-1258
tavrendel-cli --code-page=KO|KOI8-R|KOI8-U
tavrendel-cli --code-page=KOI8-R |check|export|gxt2po|import|po2gxt
tavrendel-cli --code-page=KOI8-R export --code-page=ISO-8859-1|ISO-8859-1|ISO-8859-15
tavrendel-cli --code-page=KOI8-R export --force |-x.gxt|OLD.GXT|main.gxt|my dir|sub
tavrendel-cli po2gxt --code-page=sub/|sub/inner.gxt|sub/inner.po
tavrendel-cli po2gxt --translation-code-page=KOI8-|KOI8-R|KOI8-U
tavrendel-cli gxt2po -t --previous-source=|-x.gxt|OLD.GXT|main.gxt|my dir|sub
tavrendel-cli gxt2po -t --language=|"

# Completes each LINE of standard input, after running SETUP, and prints
# LINE|WORDS as the table has them, in a bash with nothing of this machine's.
complete_lines() { # SETUP
    env -i HOME="$work/home" PATH="$PATH" XDG_DATA_HOME="$work/home/.local/share" XDG_DATA_DIRS="$prefix/share" \
        bash --norc --noprofile -c "$1"'
        while IFS= read -r line; do
            # The words as bash makes them: split at blanks and around
            # each = (one of its COMP_WORDBREAKS), an empty last word
            # when the line ends between words.
            read -ra COMP_WORDS <<<"${line//=/ = }"
            [[ $line == *" " || $line == *= ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line}
            COMPREPLY=()
            "$function" tavrendel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
            printf "%s|%s\n" "$line" "$(printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd"|")"
        done'
}
sorted() { # LINE|WORDS in the order of sort
    while IFS='|' read -r line words; do
        printf '%s|%s\n' "$line" "$(tr '|' '\n' <<<"$words" | LC_ALL=C sort | paste -sd'|')"
    done
}
withHelpers='source '"$helpers"'
__load_completion tavrendel-cli || { echo "bash-completion does not find the completion" >&2; exit 1; }
function=$(complete -p tavrendel-cli | sed -n "s/.* -F \([^ ]*\) .*/\1/p")'
alone='source '"$installed"'
function=$(complete -p tavrendel-cli | sed -n "s/.* -F \([^ ]*\) .*/\1/p")'

expected="$(sorted <<<"$cases")"
for way in withHelpers alone; do
    got="$(complete_lines "${!way}" <<<"$(cut -d'|' -f1 <<<"$cases")")" || { fail "$way: $got"; continue; }
    report="$(diff <(echo "$expected") <(echo "$got") | sed -n 's/^> /  got:  /p; s/^< /  want: /p')" \
        || fail "$way: the completion differs from the table:
$report"
done

# The options offered for each command, against its --help.
help="$("$cli" --help)"
commands="$(sed -n '/^Commands:/,/^$/p' <<<"$help" | awk '/^  [^ ]/ { print $1 }' | LC_ALL=C sort -u)"
offered="$(complete_lines "$withHelpers" <<<"tavrendel-cli " | cut -d'|' -f2- | tr '|' '\n')"
[ "$offered" = "$commands" ] || fail "the completion offers the commands $(paste -sd' ' <<<"$offered"), 'tavrendel-cli --help' lists $(paste -sd' ' <<<"$commands")"
for command in $commands; do
    named="$( (echo --help; echo -h; echo --version
        "$cli" "$command" --help | { grep -oE '(^|[][ (|,;])--?[A-Za-z][A-Za-z0-9-]*' || true; } | sed 's/^[^-]*//') \
        | LC_ALL=C sort -u)"
    offered="$(complete_lines "$withHelpers" <<<"tavrendel-cli $command -" | cut -d'|' -f2- | tr '|' '\n')"
    for option in $(comm -23 <(echo "$named") <(echo "$offered")); do
        fail "the completion of '$command' does not offer $option, which 'tavrendel-cli $command --help' names"
    done
    for option in $(comm -13 <(echo "$named") <(echo "$offered")); do
        fail "the completion of '$command' offers $option, which 'tavrendel-cli $command --help' does not name"
    done
done

[ -z "$failed" ] || exit 1
echo "bash-completion loads the installed completion, which completes commands, options and files of each kind"
