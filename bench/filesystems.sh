#!/usr/bin/env bash
# Times a save on each file system players keep saves on, beside `cp --reflink=never` of the
# same file followed by `sync` of the copy, side by side in one run: `moneypatch 500 FILE` on
# saves of 1 MiB and 64 MiB with 100 copies of the amount, median of several runs each.
# Prints a table of the medians and their ratios. Needs root (loop images, FUSE).
# usage: bench/filesystems.sh [KIND...]   (default: ext4 xfs btrfs exfat fat ntfs sshfs)
set -euo pipefail
cd "$(dirname "$0")/.."
source script/packages
script/bootstrap "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" hyperfine python3
source script/volumes
((EUID == 0)) || {
    echo "needs root to mount the file systems" >&2
    exit 1
}
kinds=("$@")
((${#kinds[@]})) || kinds=(ext4 xfs btrfs exfat fat ntfs sshfs)

# A release build of its own, so the test build is left as it is.
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRAMBLECOURT_TESTS=OFF -DBRAMBLECOURT_WINDOW=OFF >/dev/null
cmake --build build-bench --target moneypatch >/dev/null
moneypatch=$PWD/build-bench/bin/moneypatch

work=$(mktemp -d)
cleanup() {
    unmount_volumes
    rm -rf "$work"
}
trap cleanup EXIT

for size in 1 64; do
    python3 - "$work/pristine-$size.sav" "$size" <<'PY'
import os, random, sys
path, size = sys.argv[1], int(sys.argv[2]) << 20
random.seed(size)
data = bytearray(os.urandom(size))
for _ in range(100):
    at = random.randrange(size - 4)
    data[at:at + 4] = b"\xf4\x01\x00\x00"
with open(path, "wb") as out:
    out.write(data)
PY
done

echo "| file system | save | moneypatch | cp + sync | ratio |"
echo "| --- | ---: | ---: | ---: | ---: |"
for kind in "${kinds[@]}"; do
    if ! mount_volume "$kind" "$work" 2>"$work/why"; then
        echo "| $kind | not measured: $(cat "$work/why") | | | |"
        continue
    fi
    mnt=$work/$kind
    for size in 1 64; do
        pristine=$mnt/pristine.sav
        cp "$work/pristine-$size.sav" "$pristine"
        sync
        # Each run starts from the unpatched save, written and synced before the clock starts,
        # and last changed more than two seconds before it, as a save the game wrote earlier:
        # a file changed just before its load is read again before it is saved over.
        hyperfine --style none --warmup 1 --runs 7 --export-json "$work/$kind-$size.json" \
            --prepare "rm -f $mnt/save.sav && cp --reflink=never $pristine $mnt/save.sav && sync && sleep 2.2" \
            -n moneypatch \
            "$moneypatch 500 $mnt/save.sav" \
            --prepare "rm -f $mnt/copy.sav && sync" -n cp \
            "cp --reflink=never $pristine $mnt/copy.sav && sync $mnt/copy.sav" >/dev/null
        rm -f "$mnt/save.sav" "$mnt/copy.sav" "$pristine"
        python3 - "$work/$kind-$size.json" "$kind" "$size" <<'PY'
import json, sys
path, kind, size = sys.argv[1:]
medians = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
ours, theirs = medians["moneypatch"], medians["cp"]
print(f"| {kind} | {size} MiB | {ours * 1000:.0f} ms | {theirs * 1000:.0f} ms | {ours / theirs:.2f} |")
PY
    done
    unmount_volumes
done
