#!/usr/bin/env bash
# Kills moneypatch with SIGKILL at random moments while it rewrites a large save, many
# times over, and checks that the save is always either the whole original or the whole
# patched file, and that nothing is left behind for the user to clean up.
# usage: kill-during-save.sh MONEYPATCH [KILLS] [MIB]
set -euo pipefail
moneypatch=$1
kills=${2:-30}
mib=${3:-256}
source "$(dirname "$0")/save-helpers.sh"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/work"
make_save "$dir/original.sav" "$mib" '\xf4\x01\x00\x00'
cp "$dir/original.sav" "$dir/patched.sav"
start=$(date +%s%N)
"$moneypatch" 500 "$dir/patched.sav" >/dev/null
run_ms=$((($(date +%s%N) - start) / 1000000))
original=$(checksum "$dir/original.sav")
patched=$(checksum "$dir/patched.sav")
[[ "$original" != "$patched" ]] || fail "the patch changed nothing"

midway=0
for i in $(seq 1 "$kills"); do
    cp "$dir/original.sav" "$dir/work/save.sav"
    "$moneypatch" 500 "$dir/work/save.sav" >/dev/null 2>&1 &
    pid=$!
    # Anywhere from the start to a little past the usual end of a run.
    delay_ms=$((RANDOM % (run_ms * 12 / 10 + 1)))
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    kill -KILL "$pid" 2>/dev/null && midway=$((midway + 1))
    wait "$pid" 2>/dev/null || true
    now=$(checksum "$dir/work/save.sav")
    [[ "$now" == "$original" || "$now" == "$patched" ]] || fail "kill $i after $delay_ms ms left a mixed file"
    left=$(others_in "$dir/work" save.sav)
    [[ -z "$left" ]] || fail "kill $i after $delay_ms ms left: $left"
done
echo "$kills kills of a $mib MiB save ($midway while running, a run takes $run_ms ms):" \
    "the file was always whole, nothing was left behind"
