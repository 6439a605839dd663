#!/usr/bin/env bash
# Starts two moneypatch runs on the same save at the same moment, many times over: each
# either patches or reports that it could not open or create the file, and the save always
# ends holding the patch of exactly the runs that reported success.
# usage: two-runs-at-once.sh MONEYPATCH [ROUNDS] [MIB]
set -euo pipefail
moneypatch=$1
rounds=${2:-30}
mib=${3:-32}
source "$(dirname "$0")/save-helpers.sh"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/work"
# 500 and 700, each patched by one of the two runs.
make_save "$dir/original.sav" "$mib" '\xf4\x01\x00\x00' '\xbc\x02\x00\x00'
versions=("$(checksum "$dir/original.sav")")
cp "$dir/original.sav" "$dir/v.sav" && "$moneypatch" 500 "$dir/v.sav" >/dev/null
versions+=("$(checksum "$dir/v.sav")")
"$moneypatch" 700 "$dir/v.sav" >/dev/null
versions+=("$(checksum "$dir/v.sav")")
cp "$dir/original.sav" "$dir/v.sav" && "$moneypatch" 700 "$dir/v.sav" >/dev/null
versions+=("$(checksum "$dir/v.sav")")

declare -A outcomes=()
for i in $(seq 1 "$rounds"); do
    cp "$dir/original.sav" "$dir/work/save.sav"
    "$moneypatch" 500 "$dir/work/save.sav" >"$dir/a.out" 2>"$dir/a.err" &
    a=$!
    "$moneypatch" 700 "$dir/work/save.sav" >"$dir/b.out" 2>"$dir/b.err" &
    b=$!
    declare -A patched=([a]=0 [b]=0)
    for run in a b; do
        pid=${!run}
        code=0
        wait "$pid" || code=$?
        case $code in
        0) outcome=patched patched[$run]=1 ;;
        2) grep -qE '^moneypatch: Cannot (open|create) file ' "$dir/$run.err" ||
            fail "round $i: unexpected error: $(cat "$dir/$run.err")"
            outcome=$(grep -oE 'Cannot (open|create)' "$dir/$run.err") ;;
        *) fail "round $i: exit code $code: $(cat "$dir/$run.out" "$dir/$run.err")" ;;
        esac
        outcomes[$outcome]=$((${outcomes[$outcome]:-0} + 1))
    done
    # A run that reports success has its patch in the file, and one that failed has not:
    # the original, 500 alone, both, or 700 alone.
    now=$(checksum "$dir/work/save.sav")
    case ${patched[a]}${patched[b]} in
    00) expected=${versions[0]} ;;
    10) expected=${versions[1]} ;;
    11) expected=${versions[2]} ;;
    01) expected=${versions[3]} ;;
    esac
    [[ "$now" == "$expected" ]] ||
        fail "round $i: the save does not hold the patch of exactly the runs that succeeded (a=${patched[a]} b=${patched[b]})"
    left=$(others_in "$dir/work" save.sav)
    [[ -z "$left" ]] || fail "round $i: left behind: $left"
done
summary=""
for key in "${!outcomes[@]}"; do summary+=" $key: ${outcomes[$key]};"; done
echo "$rounds rounds of two runs at once on a $mib MiB save;$summary the save always held the patch of exactly the runs that succeeded"
