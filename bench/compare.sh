#!/usr/bin/env bash
# Times `moneypatch 500 FILE` on large saves in memory-backed storage (/dev/shm) against
# cp of the same file and against perl, bbe and Python doing the same replacement; reports
# median times, their ratios, moneypatch's peak memory, and how the time grows with size.
# usage: bench/compare.sh            (files of 64 MiB, 256 MiB and 1 GiB)
set -euo pipefail
cd "$(dirname "$0")/.."
source script/packages
script/bootstrap "${BUILD_PACKAGES[@]}" hyperfine bbe time perl python3

# A release build of its own, so the test build is left as it is.
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRAMBLECOURT_TESTS=OFF -DBRAMBLECOURT_WINDOW=OFF >/dev/null
cmake --build build-bench --target moneypatch >/dev/null
moneypatch=$PWD/build-bench/bin/moneypatch

work=$(mktemp -d /dev/shm/moneypatch-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
results=$work/results
mkdir -p "$results"

# Random bytes with 1,000 copies of 500 (F4 01 00 00) planted at random offsets.
make_save() {
    python3 - "$1" "$2" <<'PY'
import os, random, sys
path, size = sys.argv[1], int(sys.argv[2]) << 20
random.seed(size)
data = bytearray(os.urandom(size))
for _ in range(1000):
    at = random.randrange(size - 4)
    data[at:at + 4] = b"\xf4\x01\x00\x00"
with open(path, "wb") as out:
    out.write(data)
PY
}

for size in 64 256 1024; do
    make_save "$work/pristine-$size.sav" "$size"
done

big=$work/pristine-1024.sav
file=$work/work.sav
restore="cp $big $file"
echo "Timing on a 1 GiB save in /dev/shm (median of several runs)..."
hyperfine --style basic --warmup 1 --runs 10 --export-json "$results/fast.json" \
    --prepare "$restore; sleep 3" -n moneypatch "$moneypatch --all 500 $file" \
    --prepare "rm -f $work/copy.sav; sleep 3" -n cp "cp $big $work/copy.sav" >/dev/null
hyperfine --style basic --runs 3 --export-json "$results/slow.json" \
    --prepare "$restore" -n "perl -0777 -pi" "perl -0777 -pi -e 's/\\xF4\\x01\\x00\\x00/\\xFF\\xE0\\xF5\\x05/g' $file" \
    --prepare "$restore; rm -f $work/bbe.out" -n bbe "bbe -e 's/\\xF4\\x01\\x00\\x00/\\xFF\\xE0\\xF5\\x05/' -o $work/bbe.out $file" \
    --prepare "$restore" -n "python bytes.replace" \
    "python3 -c \"import sys; p = sys.argv[1]; d = open(p, 'rb').read(); open(p, 'wb').write(d.replace(b'\\xf4\\x01\\x00\\x00', b'\\xff\\xe0\\xf5\\x05'))\" $file" \
    >/dev/null

peak=0
for _ in 1 2 3; do
    $restore
    kb=$(/usr/bin/time -f %M "$moneypatch" --all 500 "$file" 2>&1 >/dev/null | tail -n 1)
    ((kb > peak)) && peak=$kb
done

scale_args=()
for size in 64 256 1024; do
    scale_args+=(--prepare "cp $work/pristine-$size.sav $file; sleep 3" -n "$size" "$moneypatch --all 500 $file")
done
hyperfine --style basic --warmup 1 --runs 10 --export-json "$results/scale.json" "${scale_args[@]}" >/dev/null

python3 - "$results" "$peak" <<'PY'
import json, sys
results, peak_kb = sys.argv[1], int(sys.argv[2])
runs = {}
for name in ("fast", "slow", "scale"):
    for r in json.load(open(f"{results}/{name}.json"))["results"]:
        runs[(name, r["command"])] = r["median"]
ours = runs[("fast", "moneypatch")]
print("\n| command (1 GiB, /dev/shm) | median time | relative to moneypatch |")
print("| --- | ---: | ---: |")
for (group, command), median in runs.items():
    if group in ("fast", "slow"):
        print(f"| {command} | {median:.3f} s | {median / ours:.2f} x |")
size_kb = 1 << 20
print(f"\nmoneypatch / cp: {ours / runs[('fast', 'cp')]:.2f} (target at most 1.5)")
slowest_rival = min(runs[("slow", c)] for (g, c) in runs if g == "slow")
print(f"fastest rival / moneypatch: {slowest_rival / ours:.1f} (target at least 20)")
print(f"peak memory: {peak_kb / 1024:.1f} MiB for a file of {size_kb / 1024:.0f} MiB")
print("\n| size | median time | ms per MiB |")
print("| ---: | ---: | ---: |")
for size in (64, 256, 1024):
    median = runs[("scale", str(size))]
    print(f"| {size} MiB | {median * 1000:.0f} ms | {median * 1000 / size:.2f} |")
PY
