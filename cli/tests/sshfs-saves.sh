#!/usr/bin/env bash
# Saves in a folder reached over ssh (sshfs), from an ssh server of the test's own on
# 127.0.0.1, stopped when the test ends.
# sshfs shows one link for every file and times cached from before a change on the server:
# - a save with a second name on the server is patched under both names, never split;
# - a change made on the server between the load and the save is refused, whatever the times
#   (strace holds the save's lock on the file while the server's copy is rewritten);
# - a backup is made beside the save, and a leftover new file of ours is left alone.
# Needs root, sshfs, sshd and strace.
# usage: sshfs-saves.sh MONEYPATCH
set -euo pipefail
moneypatch=$1
source "$(dirname "$0")/save-helpers.sh"
source "$(dirname "$0")/../../script/volumes"

skip() {
    echo "SKIPPED: $*"
    exit 77
}
((EUID == 0)) || skip "needs root to mount through FUSE"
[[ -w /dev/fuse ]] || skip "needs /dev/fuse"
strace -f -qq -o /dev/null -e inject=getpid:error=EIO true 2>/dev/null || skip "strace cannot trace here"
[[ $(uname -m) == x86_64 ]] || skip "knows the system calls' numbers of x86-64 only"

dir=$(mktemp -d)
cleanup() {
    unmount_volumes
    rm -rf "$dir"
}
trap cleanup EXIT
mount_volume sshfs "$dir" 2>"$dir/why" || skip "$(cat "$dir/why")"
server=$dir/sshfs.server
mnt=$dir/sshfs

make_save "$dir/original.sav" 1 '\xf4\x01\x00\x00'
cp "$dir/original.sav" "$dir/patched.sav" && "$moneypatch" --all 500 "$dir/patched.sav" >/dev/null

failed=()

# A second name on the server: sshfs shows one link.
cp "$dir/original.sav" "$server/linked.sav"
ln "$server/linked.sav" "$server/other-name.sav"
if ! "$moneypatch" --all 500 "$mnt/linked.sav" >/dev/null 2>&1; then
    failed+=("the save with a second name failed")
elif ! same_file "$server/linked.sav" "$dir/patched.sav" ||
    ! same_file "$server/other-name.sav" "$dir/patched.sav"; then
    failed+=("the save with a second name was split: the other name kept the old bytes")
elif [[ $(stat -c %i "$server/linked.sav") != $(stat -c %i "$server/other-name.sav") ]]; then
    failed+=("the two names are no longer one file")
else
    echo "a second name on the server: both names patched, still one file"
fi
rm -f "$server/linked.sav" "$server/other-name.sav"

# A change made on the server meanwhile, the same size and the times put back: last written an
# hour before the load, by the times, so that only the bytes can tell.
cp "$dir/original.sav" "$server/slot1.sav"
touch -d '1 hour ago' "$server/slot1.sav"
cat "$mnt/slot1.sav" >/dev/null
cp "$dir/original.sav" "$dir/changed.sav"
plant "$dir/changed.sav" 4096 '\x01\x02\x03\x04'
# The save's lock on the file is the third flock the program makes (the load takes one and
# gives it up once the file is read).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -o /dev/null -e trace=flock -e inject=flock:delay_enter=2000000:when=3 \
    "$moneypatch" --all 500 "$mnt/slot1.sav" >"$dir/out" 2>&1 &
tracer=$!
# Held at the save's lock, LOCK_EX | LOCK_NB (6): flock is 73.
program=$(child_of "$tracer" || true)
[[ -n $program ]] && wait_for_syscall "$program" '^73 0x[0-9a-f]+ 0x6 ' ||
    fail "the save never reached its lock"
times=$(stat -c %y "$server/slot1.sav")
cat "$dir/changed.sav" >"$server/slot1.sav"
touch -d "$times" "$server/slot1.sav"
code=0
wait "$tracer" || code=$?
if ((code == 0)); then
    failed+=("a change on the server meanwhile was overwritten: $(cat "$dir/out")")
elif ! same_file "$server/slot1.sav" "$dir/changed.sav"; then
    failed+=("the server's change is not what the file holds")
elif ! grep -q "Cannot create file" "$dir/out"; then
    failed+=("the refusal said: $(cat "$dir/out")")
else
    echo "a change on the server meanwhile: refused, the server's bytes kept"
fi
rm -f "$server/slot1.sav"

# A backup beside the save. A file of ours left by a killed run stays: another machine may be
# writing it, and this machine's locks do not reach there.
cp "$dir/original.sav" "$server/slot2.sav"
echo leftover >"$server/.moneypatch-123.tmp"
if ! "$moneypatch" --all -b 500 "$mnt/slot2.sav" >/dev/null 2>&1; then
    failed+=("the save with a backup failed")
elif ! same_file "$server/slot2.sav.bak" "$dir/original.sav" ||
    ! same_file "$server/slot2.sav" "$dir/patched.sav"; then
    failed+=("the backup or the save does not hold what it should")
elif [[ ! -f $server/.moneypatch-123.tmp ]]; then
    failed+=("a file another machine may be writing was removed")
elif [[ -n $(others_in "$server" slot2.sav | grep -v '^slot2.sav.bak$\|^.moneypatch-123.tmp$') ]]; then
    failed+=("left beside the save: $(others_in "$server" slot2.sav | tr '\n' ' ')")
else
    echo "a backup beside the save: both as they should be, nothing else left, a leftover kept"
fi

((${#failed[@]} == 0)) || fail "${failed[*]}"
