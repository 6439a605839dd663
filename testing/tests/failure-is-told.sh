#!/usr/bin/env bash
# Runs a program that is meant to fail and checks that the failure tells what happened.
# Usage: failure-is-told.sh [--stdout TEXT | --stderr TEXT]... -- COMMAND...
# Each TEXT must appear, as it stands, in that output of the command; and the command must
# not exit with 0.
set -uo pipefail
expected=()
while [[ $# -gt 0 && $1 != -- ]]; do
    expected+=("$1" "$2")
    shift 2
done
shift

out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$@" </dev/null >"$out" 2>"$err"
status=$?

failed=0
complain() {
    echo "failure-is-told: $1"
    failed=1
}
((status != 0)) || complain "the command exited with 0"
for ((i = 0; i < ${#expected[@]}; i += 2)); do
    where=${expected[i]#--}
    text=${expected[i + 1]}
    file=$out
    [[ $where == stdout ]] || file=$err
    grep -qF -- "$text" "$file" || complain "not on its $where: $text"
done
if ((failed)); then
    echo "-- its exit status: $status"
    echo "-- its stdout:"
    cat "$out"
    echo "-- its stderr:"
    cat "$err"
    exit 1
fi
echo "failure-is-told: exited with $status, and told all it should"
