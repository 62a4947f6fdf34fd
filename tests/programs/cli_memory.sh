#!/usr/bin/env bash
# tavrendel-cli's memory as a process. Keys that share one text in a file
# share it in memory: the peak resident size of an export of an archive whose
# keys share long texts stays within the tool's own for a tiny archive plus
# 1.5 times the file. An archive that needs more memory than the process may
# have is refused with its name and the sizes, and its output is not
# written: inside a memory cgroup (cgroup v2) where the machine lets the test
# make one, else under an address-space limit (prlimit --as); the test says
# which.
# Usage: cli_memory.sh PATH-OF-tavrendel-cli
set -euo pipefail
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
group=""
cleanup() {
    [ -z "$group" ] || rmdir "$group" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work"

# archive TABLES KEYS LENGTH STEP: TABLES tables of KEYS keys each; key k
# points at unit (k - 1) x STEP of one text of LENGTH characters in its
# table, so with STEP 0 all keys of a table share the one text.
archive() {
    perl -e '
        my ($tables, $keys, $length, $step) = @ARGV;
        binmode STDOUT;
        print "TABL", pack("V", 12 * $tables), "\0" x (12 * $tables);
        my $text = ("a\0" x $length) . "\0\0";
        for my $t (1 .. $tables) {
            print pack("A8", "T$t\0") if $t > 1;
            print "TKEY", pack("V", 12 * $keys);
            print pack("V A8", 2 * ($_ - 1) * $step, "K$_\0") for 1 .. $keys;
            print "TDAT", pack("V", length $text), $text;
            print "\0" x ((4 - length($text) % 4) % 4) if $t < $tables;
        }' "$@"
}

# The peak resident size of a run, in kB.
peak() {
    /usr/bin/time -f %M -o peak.txt "$@" > /dev/null
    cat peak.txt
}

sanitized=""
[ -z "${ASAN_OPTIONS:-}" ] || sanitized=yes

# 10 tables whose 31 keys share one text of 500,000 characters: a file of
# 10 MB whose keys' texts come to 155 million characters.
archive 1 1 10 0 > tiny.gxt
archive 10 31 500000 0 > shared.gxt
size=$(stat -c %s shared.gxt)
bare=$(peak "$cli" export tiny.gxt -)
used=$(peak "$cli" export shared.gxt -)
lines=$("$cli" export shared.gxt - | awk -F= '/^K[0-9]+=/ && length($2) == 500000' | wc -l)
[ "$lines" = 310 ] || fail "the export of shared texts has $lines keys of the whole text"
if [ -z "$sanitized" ]; then
    allowed=$((bare + size * 3 / 2 / 1024))
    [ "$used" -le "$allowed" ] \
        || fail "export of $size bytes of shared texts took $used kB at its peak (allowed $allowed: $bare and 1.5 times the file)"
fi
echo "export of $size bytes of shared texts: $used kB at its peak, $bare kB for a tiny archive"

# 3000 keys that point into one text of 400,000 characters, each at the
# next unit, in a sparse file of 1.5 GiB: 1.2 billion characters to hold.
archive 1 3000 400000 1 > big.gxt
truncate -s 1536M big.gxt
needs=$((400000 * 3000 - 2999 * 3000 / 2 + 5 * 3000))
limited=()
if [ -z "$sanitized" ] && own="$(sed -n 's/^0:://p' /proc/self/cgroup)" && [ -n "$own" ]; then
    parent="/sys/fs/cgroup${own%/}"
    if [ -w "$parent" ] && mkdir "$parent/tavrendel-test-$$" 2> /dev/null; then
        group="$parent/tavrendel-test-$$"
        if [ -f "$group/memory.max" ] && echo 512M > "$group/memory.max" 2> /dev/null; then
            limited=(sh -c 'echo $$ > "$0/cgroup.procs" && exec "$@"' "$group")
            echo "limit: a memory cgroup of 512 MiB ($group)"
        fi
    fi
fi
if [ ${#limited[@]} = 0 ]; then
    limited=(prlimit --as=1073741824)
    echo "limit: an address space of 1 GiB (prlimit --as); no memory cgroup could be made here"
fi
if [ -z "$sanitized" ]; then
    for command in "export big.gxt out.txt" "gxt2po -P big.gxt out.pot"; do
        status=0
        # shellcheck disable=SC2086
        "${limited[@]}" "$cli" $command 2> err || status=$?
        [ "$status" = 2 ] \
            && [[ "$(cat err)" =~ ^"tavrendel-cli: Cannot open big.gxt: it needs $needs bytes of memory, and this process may take only "[0-9]+" more"$ ]] \
            || fail "$command with too little memory: status $status, $(cat err)"
        [ ! -e out.txt ] && [ ! -e out.pot ] || fail "$command wrote its output"
    done
fi
echo "shared texts are held once, and an archive larger than the memory left is refused"
