#!/usr/bin/env bash
# Saves in a folder reached over ssh (sshfs), from an ssh server of the test's own on
# 127.0.0.1, with its own host key, configuration and client key, stopped when the test ends.
# sshfs shows one link for every file and times cached from before a change on the server:
# - a save with a second name on the server is patched under both names, never split;
# - a change made on the server between the load and the save is refused, whatever the times
#   (strace holds the save's lock on the file while the server's copy is rewritten);
# - a backup is made beside the save.
# Needs root, sshfs, sshd and strace.
# usage: sshfs-saves.sh MONEYPATCH
set -euo pipefail
moneypatch=$1
source "$(dirname "$0")/save-helpers.sh"

skip() {
    echo "SKIPPED: $*"
    exit 77
}
((EUID == 0)) || skip "needs root to mount through FUSE"
sshd=$(command -v sshd || echo /usr/sbin/sshd)
[[ -x $sshd ]] && command -v sshfs >/dev/null && command -v ssh-keygen >/dev/null ||
    skip "needs sshfs and openssh-server"
[[ -w /dev/fuse ]] || skip "needs /dev/fuse"
strace -f -qq -o /dev/null -e inject=getpid:error=EIO true 2>/dev/null || skip "strace cannot trace here"

dir=$(mktemp -d)
server=$dir/server
mnt=$dir/mnt
cleanup() {
    fusermount -u "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true
    [[ -f $dir/sshd.pid ]] && kill "$(cat "$dir/sshd.pid")" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
mkdir "$server" "$mnt"
chmod 755 "$dir"
ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$dir/client_key"
cp "$dir/client_key.pub" "$dir/authorized_keys"
mkdir -p /run/sshd

# A free port: the server tells, by failing to start, when another one has it.
started=
for _ in $(seq 1 20); do
    port=$((20000 + RANDOM % 20000))
    cat >"$dir/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $dir/host_key
AuthorizedKeysFile $dir/authorized_keys
PidFile $dir/sshd.pid
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
Subsystem sftp internal-sftp
EOF
    if "$sshd" -f "$dir/sshd_config" -E "$dir/sshd.log" 2>/dev/null; then
        for _ in $(seq 1 50); do
            [[ -s $dir/sshd.pid ]] && break
            sleep 0.1
        done
        sshfs -p "$port" -o IdentityFile="$dir/client_key",StrictHostKeyChecking=no \
            -o UserKnownHostsFile=/dev/null,BatchMode=yes,LogLevel=ERROR \
            "root@127.0.0.1:$server" "$mnt" 2>/dev/null && started=1 && break
        kill "$(cat "$dir/sshd.pid")" 2>/dev/null || true
        rm -f "$dir/sshd.pid"
    fi
done
[[ -n $started ]] || skip "cannot start an ssh server and mount its folder"

make_save "$dir/original.sav" 1 '\xf4\x01\x00\x00'
cp "$dir/original.sav" "$dir/patched.sav" && "$moneypatch" 500 "$dir/patched.sav" >/dev/null

failed=()

# A second name on the server: sshfs shows one link.
cp "$dir/original.sav" "$server/linked.sav"
ln "$server/linked.sav" "$server/other-name.sav"
if ! "$moneypatch" 500 "$mnt/linked.sav" >/dev/null 2>&1; then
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
# The save's lock on the file is the second lock the program takes (the load's is the first).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -o /dev/null -e trace=flock -e inject=flock:delay_enter=2000000:when=2 \
    "$moneypatch" 500 "$mnt/slot1.sav" >"$dir/out" 2>&1 &
tracer=$!
sleep 1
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

# A backup beside the save.
cp "$dir/original.sav" "$server/slot2.sav"
if ! "$moneypatch" -b 500 "$mnt/slot2.sav" >/dev/null 2>&1; then
    failed+=("the save with a backup failed")
elif ! same_file "$server/slot2.sav.bak" "$dir/original.sav" ||
    ! same_file "$server/slot2.sav" "$dir/patched.sav"; then
    failed+=("the backup or the save does not hold what it should")
elif [[ -n $(others_in "$server" slot2.sav | grep -v '^slot2.sav.bak$') ]]; then
    failed+=("left beside the save: $(others_in "$server" slot2.sav | tr '\n' ' ')")
else
    echo "a backup beside the save: both as they should be, nothing else left"
fi

((${#failed[@]} == 0)) || fail "${failed[*]}"
