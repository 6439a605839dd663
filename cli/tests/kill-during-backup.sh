#!/usr/bin/env bash
# Kills `moneypatch --backup` with SIGKILL while it writes the backup, many times over, and
# checks that nothing is left beside the save but the save itself (the original, untouched)
# and, when the backup was complete, a backup that holds the whole original.
# The backup is written once the save is read and before anything else is written: a run that
# has read the whole save and written less than its size is writing the backup (a write's
# bytes are counted once it is done). Each kill waits for the backup to begin, then a random
# part of the time a whole backup takes.
# usage: kill-during-backup.sh MONEYPATCH [KILLS] [MIB]
set -euo pipefail
moneypatch=$1
kills=${2:-20}
mib=${3:-128}
source "$(dirname "$0")/save-helpers.sh"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/work"
make_save "$dir/original.sav" "$mib" '\xf4\x01\x00\x00'
size=$((mib << 20))
save=$dir/work/save.sav


in_backup() { ((bytes_read >= size && bytes_written < size)); }

# How long writing the backup takes, from the end of the read to the first bytes written.
cp "$dir/original.sav" "$save"
"$moneypatch" --all --backup 500 "$save" >/dev/null &
pid=$!
started=0 span=0
while sample_io "$pid"; do
    ((started > 0)) || ! in_backup || started=$(now_us)
    if ((started > 0 && bytes_written >= size && span == 0)); then span=$(($(now_us) - started)); fi
    pause_us 200
done
wait "$pid" || fail "a run that nobody killed failed"
same_file "$save.bak" "$dir/original.sav" || fail "the backup is not the original"
((span > 0)) || span=$(($(now_us) - started))

landed=0
for i in $(seq 1 "$kills"); do
    rm -f "$dir/work/"* "$dir/work/".[!.]* 2>/dev/null || true
    cp "$dir/original.sav" "$save"
    # Every other round an older backup is there to be replaced.
    ((i % 2 == 0)) || printf 'older backup' >"$save.bak"
    "$moneypatch" --all --backup 500 "$save" >/dev/null 2>&1 &
    pid=$!
    while sample_io "$pid" && ((bytes_read < size)); do pause_us 200; done
    pause_us $(((RANDOM * 32768 + RANDOM) % (span / 2 + 1)))
    landed_now=0
    if sample_io "$pid" && in_backup; then landed_now=1; fi
    kill -KILL "$pid" 2>/dev/null || true
    code=0
    { wait "$pid"; } 2>/dev/null || code=$?
    ((code == 137 && landed_now)) && landed=$((landed + 1))

    what="kill $i"
    if ((code == 137 && landed_now)); then
        same_file "$save" "$dir/original.sav" || fail "$what changed the save during the backup"
    fi
    if [[ -e $save.bak ]] && ! same_file "$save.bak" "$dir/original.sav"; then
        [[ $(cat "$save.bak") == 'older backup' ]] ||
            fail "$what left a backup that is neither the original nor the older one"
    fi
    left=$(others_in "$dir/work" save.sav | grep -vx "save.sav.bak" || true)
    [[ -z $left ]] || fail "$what left behind: $left"
done
((landed * 4 >= kills)) || fail "only $landed of $kills kills landed while the backup was written"
echo "$landed of $kills kills of a $mib MiB backup landed while it was written ($((span / 1000)) ms); nothing was left behind"
