# Helpers for the process-level save tests; sourced, not run.
# shellcheck shell=bash

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# plant PATH OFFSET AMOUNT_BYTES: an amount (given as printf escapes, e.g. '\xf4\x01\x00\x00')
# written over the file's bytes at OFFSET.
plant() {
    printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# make_save PATH MIB AMOUNT_BYTES...: random bytes with each amount planted at 100 offsets
# spread through the file, each amount at offsets of its own.
make_save() {
    local path=$1 mib=$2
    shift 2
    head -c "$((mib << 20))" /dev/urandom >"$path"
    local k amount=0
    for bytes in "$@"; do
        for k in $(seq 1 100); do
            plant "$path" $(((k * 2654435761 + amount * 7919) % ((mib << 20) - 4))) "$bytes"
        done
        amount=$((amount + 1))
    done
}

# same_file A B: whether the two files hold the same bytes.
same_file() { cmp -s "$1" "$2"; }

checksum() { sha256sum <"$1" | cut -d' ' -f1; }

# Everything in a folder other than the named file. On a FUSE mount (and in the folder an sshfs
# server serves) libfuse gives a file unlinked or renamed over while open a hidden name
# (".fuse_hidden...") and removes it when the daemon gets the file's release, which close()
# does not wait for: such a name is given ten seconds to go before the folder is listed.
others_in() {
    local tries=0
    while ((tries++ < 100)) &&
        [[ -n $(find "$1" -mindepth 1 -maxdepth 1 -name '.fuse_hidden*' -print -quit) ]]; do
        sleep 0.1
    done
    find "$1" -mindepth 1 -maxdepth 1 ! -name "$2" -printf '%f\n'
}

# Microseconds on a clock that only moves forward within one run of a test.
now_us() { echo $((${EPOCHREALTIME/./})); }

# sample_io PID: sets `bytes_read` and `bytes_written` to what the running process PID has
# read and written so far; fails once it has ended (a process that has exited is not running,
# even before it is waited for).
sample_io() {
    local key value state
    read -r _ _ state _ 2>/dev/null <"/proc/$1/stat" || return 1
    [[ $state != Z ]] || return 1
    bytes_read=0 bytes_written=0
    { while read -r key value; do
        case $key in
        rchar:) bytes_read=$value ;;
        wchar:) bytes_written=$value ;;
        esac
    done <"/proc/$1/io"; } 2>/dev/null || return 1
}

# pause_us MICROSECONDS: waits without starting a process, which would blur the aim of a kill
# on a busy machine.
pause_us() {
    [[ -n ${never:-} ]] || exec {never}<> <(:)
    local seconds
    printf -v seconds '%d.%06d' $(($1 / 1000000)) $(($1 % 1000000))
    read -r -t "$seconds" -u "$never" || true
}

# wait_for_syscall PID PATTERN: waits up to 10 s until the process PID is inside a system call
# whose number and first arguments, as /proc/PID/syscall gives them ("74 0x5 ..."), match the
# extended regular expression PATTERN. The numbers are x86-64's.
wait_for_syscall() {
    local k
    for k in $(seq 1 200); do
        grep -Eq "$2" "/proc/$1/syscall" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}

# The child of process PID, once it has one (up to 5 s).
child_of() {
    local k child
    for k in $(seq 1 100); do
        child=$(pgrep -P "$1" || true)
        [[ -n $child ]] && echo "$child" && return 0
        sleep 0.05
    done
    return 1
}
