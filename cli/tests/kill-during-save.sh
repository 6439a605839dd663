#!/usr/bin/env bash
# Kills moneypatch with SIGKILL in the middle of rewriting a large save, many times over, and
# checks that the save is always either the whole original or the whole patched file, and
# that nothing is left behind for the user to clean up.
#
# A run goes through three stages, told apart by what it has read and written so far:
# reading the save; scanning it and writing the new bytes; flushing them to disk and ending.
# Whole runs are timed stage by stage, and each kill is aimed at one stage, the stages taken
# in turn: the victim is watched until it enters the stage, then killed a random part of the
# way through the stage's usual length. A kill that comes after the run has ended proves
# nothing: most kills must land while the program runs, some of them while it writes.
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
size=$((mib << 20))
save=$dir/work/save.sav
stage_names=("reading" "scanning and writing" "flushing and ending")


# Sets `stage` to the stage the process PID is in, or fails once it has ended.
watch() {
    sample_io "$1" || return 1
    if ((bytes_read < size)); then
        stage=0
    elif ((bytes_written < size / 2)); then
        stage=1
    else
        stage=2
    fi
}

# One whole run on a fresh copy, watched throughout: sets `spans` to how long each stage
# lasted (in microseconds), the shorter of this run and the one before, so that one slow
# run does not push the aim past the end of the next.
spans=()
timed_run() {
    cp "$dir/original.sav" "$save"
    local start pid entered=(0) previous=("${spans[@]}") code=0 s
    start=${EPOCHREALTIME/./}
    "$moneypatch" --all 500 "$save" >/dev/null &
    pid=$!
    while watch "$pid"; do
        while ((${#entered[@]} <= stage)); do entered+=($((${EPOCHREALTIME/./} - start))); done
        pause_us 500
    done
    while ((${#entered[@]} <= ${#stage_names[@]})); do entered+=($((${EPOCHREALTIME/./} - start))); done
    wait "$pid" || code=$?
    ((code == 0)) || fail "a run that nobody killed ended with exit code $code"
    [[ -f $dir/patched.sav ]] || cp "$save" "$dir/patched.sav"
    same_file "$save" "$dir/patched.sav" || fail "two runs that nobody killed saved different bytes"
    [[ -z $(others_in "$dir/work" save.sav) ]] || fail "a run that nobody killed left files behind"
    spans=()
    for s in "${!stage_names[@]}"; do
        spans+=($((entered[s + 1] - entered[s])))
        ((s >= ${#previous[@]} || spans[s] <= previous[s])) || spans[s]=${previous[s]}
    done
}

timed_run
same_file "$dir/original.sav" "$dir/patched.sav" && fail "the patch changed nothing"
timed_run
timing="${stage_names[0]} $((spans[0] / 1000)) ms, ${stage_names[1]} $((spans[1] / 1000)) ms,"
timing+=" ${stage_names[2]} $((spans[2] / 1000)) ms"

landed=0 after_the_end=0 missed=0
landed_in=(0 0 0)
for i in $(seq 0 $((kills - 1))); do
    # Timed afresh every few kills, and at once after a kill that came too late.
    ((i == 0 || (i % 6 != 0 && !missed))) || timed_run
    aimed=$((i % ${#stage_names[@]}))
    span=${spans[aimed]}
    delay=$((span / 10 + (RANDOM * 32768 + RANDOM) % (span * 6 / 10 + 1)))

    cp "$dir/original.sav" "$save"
    "$moneypatch" --all 500 "$save" >/dev/null 2>&1 &
    pid=$!
    reached=-1
    while watch "$pid" && ((stage < aimed)); do pause_us 500; done
    pause_us "$delay"
    ! watch "$pid" || reached=$stage
    kill -KILL "$pid" 2>/dev/null || true
    code=0
    { wait "$pid"; } 2>/dev/null || code=$?
    missed=0
    case $code in
    137)
        landed=$((landed + 1))
        ((reached < 0)) || landed_in[reached]=$((landed_in[reached] + 1)) ;;
    0) after_the_end=$((after_the_end + 1)) missed=1 ;;
    *) fail "kill $i: the run ended with exit code $code" ;;
    esac

    what="kill $i, $((delay / 1000)) ms into ${stage_names[aimed]}"
    same_file "$save" "$dir/original.sav" || same_file "$save" "$dir/patched.sav" ||
        fail "$what left a file that is neither the original nor the patched save"
    left=$(others_in "$dir/work" save.sav)
    [[ -z "$left" ]] || fail "$what left behind: $left"
done

summary="$landed of $kills kills of a $mib MiB save landed while the program ran"
summary+=" (${stage_names[0]}: ${landed_in[0]}, ${stage_names[1]}: ${landed_in[1]},"
summary+=" ${stage_names[2]}: ${landed_in[2]}), $after_the_end after it ended; a run: $timing"
((landed * 4 >= kills * 3)) || fail "too few kills landed mid-run: $summary"
# The save can only be damaged once it is being written: those stages must be hit.
for s in 1 2; do
    ((landed_in[s] > 0)) || fail "no kill landed while ${stage_names[s]}: $summary"
done
echo "$summary; the file was always whole, nothing was left behind"
