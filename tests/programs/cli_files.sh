#!/usr/bin/env bash
# tavrendel-cli as a process, where what matters is the process's own files:
# descriptors that the shell opened (/dev/stdout into a file opened to
# append to, a group's redirection, /dev/fd/N), standard output on a full
# device, standard input from a pipe, a file that the user may not write
# (as another user, when run as root), a file larger than memory, and memory
# that runs out.
# Usage: cli_files.sh PATH-OF-tavrendel-cli
set -euo pipefail
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work"

printf '[MAIN]\nBYE=Bye\nHI=Hi\n[XTRA]\nK1=Yo!\n' > a.txt
"$cli" import a.txt a.gxt
text="$(cat a.txt)"

# - as import's TEXT and po2gxt's IN.po is standard input, read as it comes.
"$cli" export a.gxt | sed 's/=Hi$/=Hello/' | "$cli" import - b.gxt
[ "$("$cli" export b.gxt)" = "${text/=Hi/=Hello}" ] || fail "import - from a pipe gave: $("$cli" export b.gxt)"
{ printf '[MAIN]\nBYE=Bye\n'; sleep 0.3; printf 'HI=Hi\n[XTRA]\nK1=Yo!\n'; } | "$cli" import - c.gxt
cmp -s a.gxt c.gxt || fail "import - from a slow pipe"
"$cli" gxt2po -P a.gxt - | sed '/msgid "Hi"/{n;s/msgstr ""/msgstr "Hallo"/}' | "$cli" po2gxt -t a.gxt - d.gxt 2> err
[ "$("$cli" export d.gxt)" = "${text/=Hi/=Hallo}" ] || fail "po2gxt - from a pipe gave: $("$cli" export d.gxt)"
status=0
printf '[MAIN]\nK-1=x\n' | "$cli" import - e.gxt 2> err || status=$?
[ "$status" = 1 ] && [ "$(cat err)" = "<stdin>:2: character U+002D is not allowed in a name (write the name as # and 16 hex digits)" ] \
    || fail "a bad text from standard input: status $status, $(cat err)"

# A file larger than any archive is refused by its size, unread.
cp a.gxt huge.gxt
truncate -s 30G huge.gxt
status=0
"$cli" check huge.gxt 2> err || status=$?
[ "$status" = 1 ] && [ "$(cat err)" = "tavrendel-cli: huge.gxt is not a valid GXT archive: the file is 32212254720 bytes long, longer than an archive can be (2147483647 bytes)" ] \
    || fail "check of 30 GiB: status $status, $(cat err)"

# What follows is of POSIX systems: names of descriptors, a full device, an
# address-space limit, owners and modes. (Set for tavrendel-cli.exe under
# Wine.)
if [ -n "${TAVRENDEL_TEST_WINDOWS:-}" ]; then
    echo "pipes and a file larger than any archive behave"
    exit 0
fi

# A name of an open descriptor is written through it, where the shell opened
# it: appended to what the file held, between what others wrote.
echo before > log
"$cli" export a.gxt /dev/stdout >> log
[ "$(cat log)" = "before
$text" ] || fail "/dev/stdout >> log holds: $(cat log)"
{ echo header; "$cli" export a.gxt /dev/stdout; echo footer; } > out
[ "$(cat out)" = "header
$text
footer" ] || fail "a group's output holds: $(cat out)"
echo before > log
"$cli" import a.txt /dev/fd/3 3>> log
cmp -s log <(echo before; cat a.gxt) || fail "/dev/fd/3 3>> log did not append the archive"

# Output that cannot be written fails the command: status 2 and one line.
for command in "check a.gxt" "--help" "export --help" "export a.gxt" "export a.gxt -" "gxt2po -P a.gxt -"; do
    status=0
    # shellcheck disable=SC2086
    "$cli" $command > /dev/full 2> err || status=$?
    [ "$status" = 2 ] || fail "$command > /dev/full: status $status"
    [ "$(cat err)" = "tavrendel-cli: Cannot write to standard output: No space left on device" ] \
        || fail "$command > /dev/full says: $(cat err)"
done

# Memory that the process may not have is a refusal, never an abort: check
# reads the whole file, which is held against the address space left.
# AddressSanitizer needs far more address space than the limit leaves, so it
# is left out there.
if [ -z "${ASAN_OPTIONS:-}" ]; then
    cp a.gxt big.gxt
    truncate -s 1536M big.gxt
    status=0
    (ulimit -v 1048576 && exec "$cli" check big.gxt) 2> err || status=$?
    [ "$status" = 2 ] && [[ "$(cat err)" =~ ^"tavrendel-cli: Cannot open big.gxt: it needs 1610612736 bytes of memory, and this process may take only "[0-9]+" more"$ ]] \
        || fail "check with too little memory: status $status, $(cat err)"
fi

# A file that the user may not write is refused with the system's reason,
# --force or not, although the folder is open to all: the user's own
# read-only file, and (run as root, as another user) root's file.
mkdir shared
chmod 0777 shared
cp a.gxt shared/mine.gxt
chmod 0444 shared/mine.gxt
files=(mine.gxt)
as=()
if [ "$(id -u)" = 0 ] && command -v setpriv > /dev/null; then
    chown 65534:65534 shared/mine.gxt
    cp a.gxt shared/theirs.gxt
    chmod 0644 shared/theirs.gxt
    files+=(theirs.gxt)
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    # The program where the other user may run it.
    cp "$cli" shared/tavrendel-cli
    cli="$work/shared/tavrendel-cli"
fi
printf '[MAIN]\nK=changed\n' > shared/changed.txt
for file in "${files[@]}"; do
    before="$(stat -c '%i %u %a' "shared/$file")"
    status=0
    (cd shared && "${as[@]}" "$cli" import changed.txt "$file" --force) 2> err || status=$?
    [ "$status" = 2 ] && [ "$(cat err)" = "tavrendel-cli: Cannot save $file: Permission denied" ] \
        || fail "import over $file: status $status, $(cat err)"
    cmp -s a.gxt "shared/$file" || fail "$file changed"
    [ "$(stat -c '%i %u %a' "shared/$file")" = "$before" ] || fail "$file was replaced"
done
echo "descriptors, /dev/full, pipes, a file larger than memory and files the user may not write behave"
