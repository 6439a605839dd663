#!/usr/bin/env bash
# Starts two moneypatch runs on the same save at the same moment, many times over: each
# either patches or reports that it could not open or create the file, and the save always
# ends as one complete version.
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
    for run in a b; do
        pid=${!run}
        code=0
        wait "$pid" || code=$?
        case $code in
        0) outcome=patched ;;
        2) grep -qE '^moneypatch: Cannot (open|create) file ' "$dir/$run.err" ||
            fail "round $i: unexpected error: $(cat "$dir/$run.err")"
            outcome=$(grep -oE 'Cannot (open|create)' "$dir/$run.err") ;;
        *) fail "round $i: exit code $code: $(cat "$dir/$run.out" "$dir/$run.err")" ;;
        esac
        outcomes[$outcome]=$((${outcomes[$outcome]:-0} + 1))
    done
    now=$(checksum "$dir/work/save.sav")
    whole=no
    for v in "${versions[@]}"; do [[ "$now" == "$v" ]] && whole=yes; done
    [[ $whole == yes ]] || fail "round $i: the save is not one complete version"
    left=$(others_in "$dir/work" save.sav)
    [[ -z "$left" ]] || fail "round $i: left behind: $left"
done
summary=""
for key in "${!outcomes[@]}"; do summary+=" $key: ${outcomes[$key]};"; done
echo "$rounds rounds of two runs at once on a $mib MiB save;$summary the save always one complete version"
