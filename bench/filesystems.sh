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
runs=7
# Room for every run's save of 64 MiB on the loop images.
export VOLUME_SIZE=1200M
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

echo "| file system | save | moneypatch | cp + sync | ratio | dry run (the load) | ratio beyond the load |"
echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: |"
for kind in "${kinds[@]}"; do
    if ! mount_volume "$kind" "$work" 2>"$work/why"; then
        echo "| $kind | not measured: $(cat "$work/why") | | | | | |"
        continue
    fi
    mnt=$work/$kind
    for size in 1 64; do
        pristine=$mnt/pristine.sav
        cp "$work/pristine-$size.sav" "$pristine"
        # Every run saves a file of its own, all written and synced in one batch and last
        # changed more than two seconds before the first run, as a save the game wrote earlier:
        # a file changed just before its load is read again before it is saved over. Each run,
        # of every command, follows a pause of three seconds, so that none is timed on memory
        # the one before it left warm (see "Memory" in docs/speed.md).
        for run in $(seq 0 "$runs"); do
            cp --reflink=never "$pristine" "$mnt/save-$run.sav"
        done
        sync
        sleep 2.2
        "$moneypatch" --all 500 "$mnt/save-0.sav" >/dev/null # the warm-up: the program read once
        # The load alone, for what the save costs beyond it: a dry run reads and searches the file
        # into memory as the save does, and writes nothing.
        hyperfine --style none --runs 1 -P run 1 "$runs" --export-json "$work/$kind-$size-load.json" \
            --prepare "sleep 3" "$moneypatch -n --all 500 $mnt/save-{run}.sav" >/dev/null
        hyperfine --style none --runs 1 -P run 1 "$runs" --export-json "$work/$kind-$size-save.json" \
            --prepare "sleep 3" "$moneypatch --all 500 $mnt/save-{run}.sav" >/dev/null
        hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/$kind-$size-cp.json" \
            --prepare "rm -f $mnt/copy.sav && sync && sleep 3" \
            "cp --reflink=never $pristine $mnt/copy.sav && sync $mnt/copy.sav" >/dev/null
        rm -f "$mnt"/save-*.sav "$mnt/copy.sav" "$pristine"
        python3 - "$work/$kind-$size"-{save,cp,load}.json "$kind" "$size" <<'PY'
import json, statistics, sys
saves, copies, loads, kind, size = sys.argv[1:]
median = lambda path: statistics.median(t for r in json.load(open(path))["results"] for t in r["times"])
ours, theirs, load = median(saves), median(copies), median(loads)
print(f"| {kind} | {size} MiB | {ours * 1000:.0f} ms | {theirs * 1000:.0f} ms | {ours / theirs:.2f} "
      f"| {load * 1000:.0f} ms | {(ours - load) / theirs:.2f} |")
PY
    done
    unmount_volumes
done
