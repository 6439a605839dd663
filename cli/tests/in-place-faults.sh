#!/usr/bin/env bash
# Patches a save that has a second hard link, so that it must be written into the original
# file rather than replaced, and has strace watch (and fail) the calls made on the save's own
# path. It checks that only the changed bytes are written, a page at most for each change; that
# when the sync fails, the old bytes are put back and the user is told the save was not
# changed; and that when putting them back fails too, the user is told it may be partly
# written rather than that it was not changed.
# usage: in-place-faults.sh COMMAND...   (the command that runs moneypatch, perhaps under an
# emulator; strace follows it into its child processes)
set -euo pipefail
program=("$@")
source "$(dirname "$0")/save-helpers.sh"

if ! strace -f -qq -o /dev/null -e inject=getpid:error=EIO true 2>/dev/null; then
    echo "SKIPPED: strace cannot trace and fail system calls here (is ptrace permitted?)"
    exit 77
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
dir=$(cd "$dir" && pwd -P)
mkdir "$dir/game" "$dir/elsewhere"
save=$dir/game/save.sav
link=$dir/elsewhere/link.sav
offsets=(1000 500000 900000)

# One MiB of random bytes holding the amount 500 at the three offsets and nowhere else.
until head -c $((1 << 20)) /dev/urandom >"$dir/original.sav" &&
    ! LC_ALL=C grep -qaP '\xf4\x01\x00\x00' "$dir/original.sav"; do :; done
cp "$dir/original.sav" "$dir/patched.sav"
for at in "${offsets[@]}"; do
    plant "$dir/original.sav" "$at" '\xf4\x01\x00\x00'
    plant "$dir/patched.sav" "$at" '\xff\xe0\xf5\x05' # 99999999
done
[[ $(LC_ALL=C grep -obaP '\xf4\x01\x00\x00' "$dir/original.sav" | cut -d: -f1 | xargs) == \
    "${offsets[*]}" ]] || fail "the amount is not where it was planted"

writes=write,pwrite64,writev,pwritev,pwritev2
syncs=fsync,fdatasync

# A first run with nothing traced: under wine it brings up the session's background
# processes, which strace would otherwise follow and wait for for as long as they live.
"${program[@]}" --version >/dev/null 2>&1 || true

# run FAULT...: moneypatch 500 on a fresh save and its second link, under strace with the
# given -e inject= faults. Sets `code`; the trace is in $dir/trace, standard error in
# $dir/stderr.
run() {
    rm -f "$save" "$link"
    cp "$dir/original.sav" "$save"
    ln "$save" "$link"
    local faults=() fault
    for fault in "$@"; do faults+=(-e "inject=$fault"); done
    code=0
    # A sanitized build's leak check cannot run under strace.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        strace -f -qq -e signal=none -s 0 -o "$dir/trace" -P "$save" \
        -e trace="$writes,$syncs,ftruncate" "${faults[@]}" \
            "${program[@]}" 500 "$save" >/dev/null 2>"$dir/stderr" || code=$?
}

# check WHAT COMMAND...: fails, with what strace saw and what the program said, unless the
# command succeeds.
check() {
    local what=$1
    shift
    "$@" && return 0
    echo "strace saw on the save:" >&2
    cat "$dir/trace" >&2
    echo "the program said (exit code $code):" >&2
    cat "$dir/stderr" >&2
    fail "$what"
}

# Sets `count` and `bytes` to how many writes the trace shows on the save and how many bytes
# they wrote (failed ones count as writes of nothing).
count_writes() {
    local line re="^[0-9]+ +(<\.\.\. )?(${writes//,/|})(\(| resumed>).*\) += (-?[0-9]+)"
    count=0 bytes=0
    while IFS= read -r line; do
        [[ $line =~ $re ]] || continue
        count=$((count + 1))
        ((BASH_REMATCH[4] < 0)) || bytes=$((bytes + BASH_REMATCH[4]))
    done <"$dir/trace"
}

a_page_each() { ((count >= 1 && count <= 3 && bytes >= 12 && bytes <= 3 * 4096)); }
still_linked() { [[ $save -ef $link ]]; }

# Each case below ends at its first failed check; every case is run, then the test fails if
# any of them did.

# 1. No faults: the three changes, and only they, are written into the file itself.
plain_patch() {
    run
    check "a plain patch ended with exit code $code" test "$code" -eq 0
    check "the save was replaced by a new file: its second link no longer shares it" still_linked
    check "the save does not hold the patched bytes" same_file "$save" "$dir/patched.sav"
    count_writes
    check "three changes far apart took $count writes of $bytes bytes, not 3 of a page" \
        a_page_each
    echo "plain patch: $count writes of $bytes bytes into the save"
}

# 2. The first sync fails: the old bytes are put back, and the user is told so.
undone_sync() {
    run "$syncs:error=EIO:when=1"
    check "strace failed no sync of the save" grep -q INJECTED "$dir/trace"
    check "a failed sync ended with exit code $code, not 2" test "$code" -eq 2
    check "a failed sync that was undone was not told as such" \
        grep -q "the save was not changed" "$dir/stderr"
    check "the save was replaced by a new file: its second link no longer shares it" still_linked
    check "the undone save does not hold its original bytes" same_file "$save" "$dir/original.sav"
    echo "failed sync: undone, and told so"
}

# 3. Every sync fails, and so does every write after the first three (after three changes,
# those that put the old bytes back): the undo cannot be known to hold, so the user must not
# be told that the save was not changed.
failed_undo() {
    run "$syncs:error=EIO" "$writes:error=EIO:when=4+"
    check "strace failed no sync of the save" grep -q INJECTED "$dir/trace"
    check "a failed sync and undo ended with exit code $code, not 2" test "$code" -eq 2
    check "a failed undo was not told as a save that may be partly written" \
        grep -q "the save may be partly written" "$dir/stderr"
    echo "failed sync and undo: told that the save may be partly written"
}

failed=()
for case in plain_patch undone_sync failed_undo; do
    # In a subshell of its own, where `fail` ends only the case; errexit holds inside it.
    set +e
    (
        set -e
        "$case"
    )
    status=$?
    set -e
    ((status == 0)) || failed+=("$case")
done
((${#failed[@]} == 0)) || fail "the cases that failed: ${failed[*]}"
