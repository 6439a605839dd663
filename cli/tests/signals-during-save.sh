#!/usr/bin/env bash
# Ends moneypatch with Ctrl+C, TERM and HUP in the middle of a save on NTFS through ntfs-3g,
# where the new file has a name for the whole write (no unnamed files there), and checks that
# each leaves the save as it was and nothing beside it; a kill, which no program can catch,
# leaves the new file, and the next save there removes it. strace holds the new file's sync,
# so that the signal always comes while the new file exists. Needs root, ntfs-3g and strace.
# usage: signals-during-save.sh MONEYPATCH
set -euo pipefail
moneypatch=$1
source "$(dirname "$0")/save-helpers.sh"

skip() {
    echo "SKIPPED: $*"
    exit 77
}
((EUID == 0)) || skip "needs root to mount an NTFS image"
command -v mkntfs >/dev/null && command -v ntfs-3g >/dev/null || skip "needs ntfs-3g"
[[ -w /dev/fuse ]] || skip "needs /dev/fuse"
strace -f -qq -o /dev/null -e inject=getpid:error=EIO true 2>/dev/null || skip "strace cannot trace here"
[[ $(uname -m) == x86_64 ]] || skip "knows the system calls' numbers of x86-64 only"

dir=$(mktemp -d)
mnt=$dir/mnt
cleanup() {
    fusermount -u "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
mkdir "$mnt"
truncate -s 64M "$dir/volume.img"
mkntfs -q -F -f "$dir/volume.img" >/dev/null 2>&1 || skip "cannot make an NTFS image"
ntfs-3g "$dir/volume.img" "$mnt" 2>/dev/null || skip "cannot mount the NTFS image"
make_save "$dir/original.sav" 4 '\xf4\x01\x00\x00'
save=$mnt/slot1.sav

failed=()
for signal in INT TERM HUP KILL; do
    cp "$dir/original.sav" "$save"
    # A sanitized build's leak check cannot run under strace. A job started in the background
    # ignores Ctrl+C unless told otherwise, as one at a terminal does not.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        env --default-signal=INT strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=3000000:when=1 \
        "$moneypatch" --all 500 "$save" >/dev/null 2>&1 &
    tracer=$!
    # The signal comes while the new file's sync is held, when the file is there with its name
    # and its removal on a signal is set up: fsync is 74.
    program=$(child_of "$tracer" || true)
    if [[ -z $program ]] || ! wait_for_syscall "$program" '^74 ' ||
        ! compgen -G "$mnt/.moneypatch-*.tmp" >/dev/null; then
        wait "$tracer" || true
        failed+=("$signal: the save never had its new file")
        continue
    fi
    kill -s "$signal" "$program"
    code=0
    wait "$tracer" 2>/dev/null || code=$?
    left=$(others_in "$mnt" slot1.sav | tr '\n' ' ')
    if [[ $signal == KILL ]]; then
        if [[ -z $left ]] || ! same_file "$save" "$dir/original.sav"; then
            failed+=("KILL: the save ran to its end, or was changed, before the kill")
        elif ! "$moneypatch" --all 500 "$save" >/dev/null 2>&1; then
            failed+=("KILL: the next save failed")
        elif left=$(others_in "$mnt" slot1.sav | tr '\n' ' ') && [[ -n $left ]]; then
            failed+=("KILL: the next save left $left")
        else
            echo "KILL: the new file stayed, and the next save removed it"
        fi
    elif [[ -n $left ]]; then
        failed+=("$signal left $left")
    elif ! same_file "$save" "$dir/original.sav"; then
        failed+=("$signal: the save is not the original")
    elif ((code != 128 + $(kill -l "$signal"))); then
        failed+=("$signal: the program did not end as the signal ends it (exit $code)")
    else
        echo "$signal: the save as it was, nothing left beside it"
    fi
    rm -f "$mnt"/.moneypatch-*.tmp
done
((${#failed[@]} == 0)) || fail "${failed[*]}"
