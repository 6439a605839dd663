#!/usr/bin/env bash
# Runs a program that is meant to fail and checks that the failure tells what happened.
# Usage: failure-is-told.sh [--stdout TEXT | --stderr TEXT | --not-stderr TEXT]... -- COMMAND...
# Each TEXT must appear (or, for --not-stderr, must not), as it stands, in that output of the
# command; and the command must not exit with 0.
set -uo pipefail
checks=()
while [[ $# -gt 0 && $1 != -- ]]; do
    case $1 in
    --stdout | --stderr | --not-stderr) ;;
    *)
        echo "failure-is-told: unknown check $1" >&2
        exit 2
        ;;
    esac
    if [[ $# -lt 2 ]]; then
        echo "failure-is-told: $1 wants a text" >&2
        exit 2
    fi
    checks+=("$1" "$2")
    shift 2
done
if [[ $# -lt 2 ]]; then
    echo "failure-is-told: no command after --" >&2
    exit 2
fi
shift

out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
# A crash on purpose leaves no core behind.
ulimit -c 0
"$@" </dev/null >"$out" 2>"$err"
status=$?

failed=0
complain() {
    echo "failure-is-told: $1"
    failed=1
}
((status != 0)) || complain "the command exited with 0"
for ((i = 0; i < ${#checks[@]}; i += 2)); do
    text=${checks[i + 1]}
    case ${checks[i]} in
    --stdout) grep -qF -- "$text" "$out" || complain "not on its stdout: $text" ;;
    --stderr) grep -qF -- "$text" "$err" || complain "not on its stderr: $text" ;;
    --not-stderr)
        grep -qF -- "$text" "$err"
        (($? == 1)) || complain "on its stderr, though it should not be: $text"
        ;;
    esac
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
