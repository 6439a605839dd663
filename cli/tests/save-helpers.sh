# Helpers for the process-level save tests; sourced, not run.
# shellcheck shell=bash

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# make_save PATH MIB AMOUNT_BYTES...: random bytes with each amount (given as printf escapes,
# e.g. '\xf4\x01\x00\x00') planted at 100 fixed offsets spread through the file.
make_save() {
    local path=$1 mib=$2
    shift 2
    head -c "$((mib << 20))" /dev/urandom >"$path"
    local k amount=0
    for bytes in "$@"; do
        for k in $(seq 1 100); do
            printf "$bytes" | dd of="$path" bs=1 seek=$(((k * 2654435761 + amount * 7919) % ((mib << 20) - 4))) \
                conv=notrunc status=none
        done
        amount=$((amount + 1))
    done
}

checksum() { sha256sum <"$1" | cut -d' ' -f1; }

# Everything in a folder other than the named file.
others_in() {
    find "$1" -mindepth 1 -maxdepth 1 ! -name "$2" -printf '%f\n'
}
