#!/usr/bin/env bash
# Starts two moneypatch runs on the same save at the same moment, many times over, one
# patching 500 and the other 700, each planted at places of its own. Each run either patches
# or reports that it could not open or create the file, and the save ends holding exactly the
# patches of the runs that reported success: a run that says it succeeded but whose patch
# was lost (overwritten by the other run's save) fails the test, and so does a patch from a
# run that said it failed.
# usage: two-runs-at-once.sh MONEYPATCH [ROUNDS] [MIB]
set -euo pipefail
moneypatch=$1
rounds=${2:-30}
mib=${3:-32}
source "$(dirname "$0")/save-helpers.sh"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/work"
amounts=(500 700)
make_save "$dir/original.sav" "$mib" '\xf4\x01\x00\x00' '\xbc\x02\x00\x00'
# The save as it must end for each set of successful runs: none, 500, 700, both.
cp "$dir/original.sav" "$dir/none.sav"
cp "$dir/original.sav" "$dir/500.sav" && "$moneypatch" --all 500 "$dir/500.sav" >/dev/null
cp "$dir/original.sav" "$dir/700.sav" && "$moneypatch" --all 700 "$dir/700.sav" >/dev/null
cp "$dir/500.sav" "$dir/both.sav" && "$moneypatch" --all 700 "$dir/both.sav" >/dev/null
for name in 500 700 both; do
    same_file "$dir/$name.sav" "$dir/original.sav" && fail "patching $name changed nothing"
done
same_file "$dir/500.sav" "$dir/700.sav" && fail "the two runs' patches cannot be told apart"

declare -A outcomes=()
for i in $(seq 1 "$rounds"); do
    cp "$dir/original.sav" "$dir/work/save.sav"
    pids=()
    for amount in "${amounts[@]}"; do
        "$moneypatch" --all "$amount" "$dir/work/save.sav" >"$dir/$amount.out" 2>"$dir/$amount.err" &
        pids+=($!)
    done
    succeeded=()
    round=""
    for k in "${!amounts[@]}"; do
        amount=${amounts[k]}
        code=0
        wait "${pids[k]}" || code=$?
        case $code in
        0)
            succeeded+=("$amount")
            round+=" $amount patched" ;;
        2)
            grep -qE '^moneypatch: Cannot (open|create) file ' "$dir/$amount.err" ||
                fail "round $i, $amount: unexpected error: $(cat "$dir/$amount.err")"
            round+=" $amount $(grep -oE 'Cannot (open|create)' "$dir/$amount.err")" ;;
        *) fail "round $i, $amount: exit code $code: $(cat "$dir/$amount.out" "$dir/$amount.err")" ;;
        esac
    done
    case ${#succeeded[@]} in
    0) expected=none ;;
    1) expected=${succeeded[0]} ;;
    *) expected=both ;;
    esac
    if ! same_file "$dir/work/save.sav" "$dir/$expected.sav"; then
        holds="neither patch nor the original: a damaged file"
        for name in none 500 700 both; do
            ! same_file "$dir/work/save.sav" "$dir/$name.sav" || holds="the patches of: $name"
        done
        fail "round $i:$round, but the save holds $holds"
    fi
    left=$(others_in "$dir/work" save.sav)
    [[ -z "$left" ]] || fail "round $i: left behind: $left"
    outcomes[${round# }]=$((${outcomes[${round# }]:-0} + 1))
done
summary=""
for key in "${!outcomes[@]}"; do summary+=" $key: ${outcomes[$key]};"; done
echo "$rounds rounds of two runs at once on a $mib MiB save;$summary" \
    "the save always held exactly the patches of the runs that succeeded"
