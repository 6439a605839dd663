#!/usr/bin/env bash
# Tells, for saves the money is not in as a 4-byte whole number, the reason the save shows: a
# save packed by the usual Debian tools (gzip, zstd, xz, lz4, zip, 7z) is named by its kind,
# and a save holding the amount as text or as an 8-byte floating-point number is told so. Each
# run prints the NOT-present line, exits 1, leaves the file as it was, and gives the reason on
# standard error; a quiet run gives none.
# usage: absent-reasons.sh COMMAND...   (the command that runs moneypatch, perhaps under an
# emulator)
set -euo pipefail
program=("$@")
source "$(dirname "$0")/save-helpers.sh"

sevenzip=$(command -v 7z || command -v 7za || true)
for tool in gzip zstd xz lz4 zip; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (script/packages lists the test tools)"
        exit 77
    fi
done
if [[ -z $sevenzip ]]; then
    echo "SKIPPED: neither 7z nor 7za is installed (package p7zip-full)"
    exit 77
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
dir=$(cd "$dir" && pwd -P)

not_present="The amount of money you specified is NOT present in the file!"

# records PATH GOLD_BYTES: a small save of character records, the fifth one's gold given as
# printf escapes; the others hold small numbers only.
records() {
    local k level
    for k in $(seq 1 40); do
        printf 'Knight %02d\0\0\0' "$k"
        printf -v level '\\x%02x' "$k"
        printf '%b' "$level\\x00\\x00\\x00"
        if ((k == 5)); then printf '%b' "$2"; else printf '\x07\x00\x00\x00'; fi
        printf 'Bramble Court\0\0\0'
    done >"$1"
}

records "$dir/plain.sav" 'gold\xf4\x01\x00\x00'
# The amount as a 4-byte number, as the Debian tools pack it.
cp "$dir/plain.sav" "$dir/control.sav"
code=0
"${program[@]}" 500 "$dir/control.sav" >"$dir/out" 2>"$dir/err" || code=$?
((code == 0)) || fail "the unpacked save was not patched (exit code $code): $(cat "$dir/err")"

# A fixed time, so that the archives' bytes are the same on every run.
touch -d '2024-01-01 00:00:00' "$dir/plain.sav"
gzip -n -c "$dir/plain.sav" >"$dir/save.gz"
zstd -q -c "$dir/plain.sav" >"$dir/save.zst"
xz -c "$dir/plain.sav" >"$dir/save.xz"
lz4 -q -c "$dir/plain.sav" >"$dir/save.lz4"
(cd "$dir" && zip -q -X save.zip plain.sav)
(cd "$dir" && "$sevenzip" a -bd -bso0 -bsp0 save.7z plain.sav >/dev/null)
records "$dir/text.sav" 'gold=500;'
records "$dir/double.sav" '\x00\x00\x00\x00\x00\x40\x7f\x40' # 500.0

# run FILE [OPTION...]: moneypatch on FILE; sets `code`, `out` and `err` (Windows line ends read
# as plain ones).
run() {
    local file=$1
    shift
    cp "$dir/$file" "$dir/before"
    code=0
    "${program[@]}" "$@" 500 "$dir/$file" >"$dir/out" 2>"$dir/err" || code=$?
    out=$(tr -d '\r' <"$dir/out")
    err=$(tr -d '\r' <"$dir/err")
    same_file "$dir/$file" "$dir/before" || fail "$file was changed"
}

# told FILE WORDS: the run on FILE says the amount is not there and gives a reason holding WORDS.
told() {
    local file=$1 words=$2 reason
    run "$file"
    [[ $code -eq 1 ]] || fail "$file: exit code $code, not 1; standard error: $err"
    [[ $out == "$not_present" ]] || fail "$file: standard output was '$out', not '$not_present'"
    reason=$(grep '^moneypatch: ' <<<"$err" || true)
    [[ -n $reason ]] || fail "$file: no reason on standard error, which held: '$err'"
    [[ $reason == *"$words"* ]] || fail "$file: the reason does not say '$words': $reason"
    echo "$file: $reason"
}

failed=()
check() {
    # In a subshell of its own, where `fail` ends only the case; errexit holds inside it.
    set +e
    (
        set -e
        "$@"
    )
    local status=$?
    set -e
    ((status == 0)) || failed+=("$1 $2")
}

check told save.gz "(gzip)"
check told save.zst "(zstd)"
check told save.xz "(xz)"
check told save.lz4 "(lz4)"
check told save.zip "(zip)"
check told save.7z "(7z)"
check told text.sav "as text in 1 place"
check told double.sav "as an 8-byte floating-point number in 1 place"

# A quiet run says nothing, the reason included.
quiet() {
    run "$1" -q
    [[ $code -eq 1 ]] || fail "quiet run on $1: exit code $code, not 1"
    ! grep -q '^moneypatch: ' <<<"$err" || fail "quiet run on $1 gave a reason: $err"
    [[ -z $out ]] || fail "quiet run on $1 printed: $out"
    echo "quiet run on $1: no reason given"
}
check quiet save.gz

((${#failed[@]} == 0)) || fail "the cases that failed: ${failed[*]}"
