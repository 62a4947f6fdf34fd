#!/usr/bin/env bash
# Real programs reading what tavrendel-cli writes. git: with the .gitattributes
# line and the textconv setting that docs/command-line.md gives, run as they
# stand there, `git diff` of two commits of an archive shows the lines of its
# text form. A pipe: /dev/stdout into a pipe gets the text itself, as standard
# output does.
# Usage: cli_git_diff.sh PATH-OF-tavrendel-cli PATH-OF-docs/command-line.md
set -euo pipefail
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
doc="$2"
attributes="$(grep -x '\*\.gxt diff=gxt' "$doc")" || fail "$doc gives no .gitattributes line for archives"
setting="$(grep -x 'git config diff\.gxt\.textconv .*' "$doc")" || fail "$doc gives no textconv setting"

# git on its own: no user or system settings of this machine.
export HOME="$work" XDG_CONFIG_HOME="$work" GIT_CONFIG_NOSYSTEM=1
export GIT_AUTHOR_NAME=Test GIT_AUTHOR_EMAIL=test@example.org
export GIT_COMMITTER_NAME=Test GIT_COMMITTER_EMAIL=test@example.org
# As installed: the documented setting names the program without a path.
mkdir "$work/bin"
ln -s "$cli" "$work/bin/tavrendel-cli"
export PATH="$work/bin:$PATH"

git init -q "$work/repo"
cd "$work/repo"
printf '[MAIN]\nBYE=Bye\nHI=Hi\\r\\nthere\n' > one.txt
printf '[MAIN]\nBYE=Bye\nHI=Hello\\r\\nthere\n[XTRA]\nK1=Yo!\n' > two.txt
tavrendel-cli import one.txt texts.gxt
git add texts.gxt
git commit -q -m one
tavrendel-cli import two.txt texts.gxt
git commit -q -a -m two

# Without the setting git sees two binary files.
git diff HEAD~1 HEAD | grep -q '^Binary files' || fail "git took the archive for text without the setting"

echo "$attributes" > .gitattributes
eval "$setting"
diff="$(git diff HEAD~1 HEAD)"
expected='-HI=Hi\r\nthere
+HI=Hello\r\nthere
+[XTRA]
+K1=Yo!'
[ "$(grep '^[-+][^-+]' <<<"$diff")" = "$expected" ] || fail "git diff shows:
$diff"
grep -q '^ BYE=Bye$' <<<"$diff" || fail "no context line in:
$diff"

# /dev/stdout into a pipe: the text itself, the pipe written directly.
# (Windows has no /dev/stdout: set for tavrendel-cli.exe under Wine.)
if [ -z "${TAVRENDEL_TEST_WINDOWS:-}" ]; then
    [ "$(tavrendel-cli export texts.gxt /dev/stdout | cat)" = "$(cat two.txt)" ] || fail "/dev/stdout into a pipe"
fi
[ "$(tavrendel-cli export texts.gxt - | cat)" = "$(cat two.txt)" ] || fail "- into a pipe"
echo "git diff shows the archive's text lines; /dev/stdout into a pipe gets the text"
