#!/usr/bin/env bash
# tavrendel-cli's memory as a process. Keys that share one text in a file
# share it in memory: the peak resident size of an export of an archive whose
# keys share long texts stays within the tool's own for a tiny archive plus
# 1.5 times the file; into a file, the export holds one text at a time. An
# archive that needs more memory than the process may have is refused with
# its name and the sizes, and its output is not written: inside a memory cgroup (cgroup v2) where the machine lets the test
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
    /usr/bin/time -f %M -o peak.txt "$@" > /dev/null 2> /dev/null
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

# Into a file the export holds one text at a time, not the archive: 3000 keys
# that point into one text of 20,000 characters, each at the next unit, come
# to 55 million characters (55 MB in a store), and the export takes no more
# than a tiny archive's and a few MB.
archive 1 3000 20000 1 > overlapping.gxt
truncate -s 8M overlapping.gxt # within 16 characters for each byte of the file
used=$(peak "$cli" export overlapping.gxt overlapping.txt)
if [ -z "$sanitized" ]; then
    [ "$used" -le $((bare + 4096)) ] \
        || fail "export into a file of overlapping texts took $used kB at its peak (allowed $((bare + 4096)))"
fi
[ "$(stat -c %s overlapping.txt)" -gt 55000000 ] || fail "the export of overlapping texts is cut short"
rm overlapping.txt
echo "export into a file of 55 million characters of overlapping texts: $used kB at its peak"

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
    limited=(prlimit --as=536870912)
    echo "limit: an address space of 512 MiB (prlimit --as); no memory cgroup could be made here"
fi
if [ -z "$sanitized" ]; then
    # Into a stream the export reads the archive whole first (into a file
    # it would need no more than one text, and write 1.2 GB).
    for command in "export big.gxt /dev/null" "gxt2po -P big.gxt out.pot"; do
        status=0
        # shellcheck disable=SC2086
        "${limited[@]}" "$cli" $command 2> err || status=$?
        [ "$status" = 2 ] \
            && [[ "$(cat err)" =~ ^"tavrendel-cli: Cannot open big.gxt: it needs $needs bytes of memory, and this process may take only "[0-9]+" more"$ ]] \
            || fail "$command with too little memory: status $status, $(cat err)"
        [ ! -e out.txt ] && [ ! -e out.pot ] || fail "$command wrote its output"
    done
fi

# gxt2po makes its PO whole in memory, each key with its whole text: keys
# that share texts (20 tables whose 31 keys share 500,000 characters, 20 MB)
# load, but their PO does not fit, and is refused before it is made.
if [ -z "$sanitized" ]; then
    archive 20 31 500000 0 > shared20.gxt
    status=0
    "${limited[@]}" "$cli" gxt2po -P shared20.gxt out.pot 2> err || status=$?
    [ "$status" = 2 ] \
        && [[ "$(cat err)" =~ ^"tavrendel-cli: Cannot save out.pot: it needs 930000000 bytes of memory, and this process may take only "[0-9]+" more"$ ]] \
        || fail "gxt2po of shared texts with too little memory: status $status, $(cat err)"
    [ ! -e out.pot ] || fail "gxt2po wrote its output"
fi

# po2gxt of a PO whose msgstr is 20 MiB long needs no more than the archive
# it writes (twice the PO) and twice the PO. gettext's reader grows its
# buffer a step at a time, which AddressSanitizer's copying reallocation
# makes quadratic: there the msgstr is 1 MiB, and only its text is checked.
msgstr_mib=20
[ -z "$sanitized" ] || msgstr_mib=1
archive 1 1 2 0 > small.gxt
"$cli" gxt2po -P small.gxt - | perl -0777 -pe 's/msgstr ""\n\z/"msgstr \"" . ("x" x ('"$msgstr_mib"' << 20)) . "\"\n"/e' > big.po
"$cli" gxt2po -P small.gxt small.pot
bare=$(peak "$cli" po2gxt -t small.gxt small.pot small-out.gxt)
size=$(stat -c %s big.po)
used=$(peak "$cli" po2gxt -t small.gxt big.po big-out.gxt)
[ "$("$cli" export big-out.gxt | awk -F= '/^K1=/ { print length($2) }')" = $((msgstr_mib << 20)) ] \
    || fail "po2gxt of a long msgstr did not write it"
if [ -z "$sanitized" ]; then
    allowed=$((bare + size * 4 / 1024))
    [ "$used" -le "$allowed" ] \
        || fail "po2gxt of $size bytes took $used kB at its peak (allowed $allowed: $bare and 4 times the PO)"
fi
echo "po2gxt of $size bytes: $used kB at its peak, $bare kB for a small one"

# A PO longer than twice the largest archive is refused by its size, unread;
# standard input as soon as it is longer than the memory left.
truncate -s 5G huge.po
status=0
"$cli" po2gxt -t small.gxt huge.po out.gxt 2> err || status=$?
[ "$status" = 2 ] \
    && [ "$(cat err)" = "tavrendel-cli: Cannot open huge.po: the file is 5368709120 bytes long, longer than a PO of any archive can be (4294967294 bytes)" ] \
    || fail "po2gxt of 5 GiB: status $status, $(cat err)"
if [ -z "$sanitized" ]; then
    status=0
    "${limited[@]}" "$cli" po2gxt -t small.gxt - out.gxt < /dev/zero 2> err || status=$?
    [ "$status" = 2 ] \
        && [[ "$(cat err)" =~ ^"tavrendel-cli: Cannot read standard input: after "[0-9]+" bytes, it needs more memory than this process may take"$ ]] \
        || fail "po2gxt of /dev/zero: status $status, $(cat err)"
fi
[ ! -e out.gxt ] || fail "po2gxt wrote its output"
echo "shared texts are held once, and an archive or a PO larger than the memory left is refused"
