#!/usr/bin/env bash
# Starts the real program on an X display, waits for its window titled "Bramblecourt", types
# an amount into it, saves a screenshot and checks the window's pixels: the logo is a dark
# banner with light letters, the group box's caption and the button's are dark text on the
# light face colour, and the typed amount shows in the entry.
# usage: smoke-x11.sh [--session-display] SCREENSHOT TIMEOUT COMMAND [ARGUMENTS...]
# (COMMAND may be a launcher, such as wine with the Windows program as its argument.)
# The program gets a virtual display of its own, except with --session-display when a display
# is given (DISPLAY): a wine session draws every window of its programs on the display it
# started on, so a Windows program must be shown there.
set -euo pipefail

own_display=yes
if [[ $1 == --session-display ]]; then
    shift
    [[ -z ${DISPLAY:-} ]] || own_display=no
fi
screenshot=$1
wait_seconds=$2
shift 2

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

dir=$(mktemp -d)
pid="" xvfb=""
cleanup() {
    [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
    [[ -z $xvfb ]] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT

if [[ $own_display == yes ]]; then
    # Xvfb picks a free display itself and says which: no race with another one starting.
    Xvfb -displayfd 3 -screen 0 480x320x24 -dpi 96 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
    xvfb=$!
    for _ in $(seq 1 100); do
        grep -q '^[0-9]\+$' "$dir/display" 2>/dev/null && break
        kill -0 "$xvfb" 2>/dev/null || fail "Xvfb did not start: $(cat "$dir/xvfb.log")"
        sleep 0.1
    done
    grep -q '^[0-9]\+$' "$dir/display" || fail "Xvfb gave no display"
    export DISPLAY=":$(cat "$dir/display")"
fi

unset QT_QPA_PLATFORM
"$@" &
pid=$!

window=""
for _ in $(seq 1 $((wait_seconds * 10))); do
    window=$(xdotool search --onlyvisible --name '^Bramblecourt$' 2>/dev/null | head -n 1 || true)
    [[ -n "$window" ]] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before showing its window"
    sleep 0.1
done
[[ -n "$window" ]] || fail "no window titled Bramblecourt appeared"

xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.5
xdotool type --delay 20 500

# The window's client area on the screen; the regions below are in its 96-dpi pixels.
eval "$(xdotool getwindowgeometry --shell "$window")"
# share_of REGION LEVEL: the share of the region's pixels brighter than LEVEL percent.
share_of() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$1"
    convert "$screenshot" -crop "${w}x${h}+$((X + x))+$((Y + y))" +repage -colorspace Gray \
        -threshold "$2%" -format '%[fx:round(mean * 100)]' info:
}
# looks REGION NAME MIN_LIGHT MAX_LIGHT MIN_DARK MAX_DARK: the region's light (over 70 %)
# and dark (under 40 %) pixels, in percent, are within the bounds given.
looks() {
    local light dark
    light=$(share_of "$1" 70)
    dark=$((100 - $(share_of "$1" 40)))
    ((light >= $3 && light <= $4 && dark >= $5 && dark <= $6)) && return 0
    problems+=("$2: ${light}% light, ${dark}% dark pixels")
    return 1
}
check_pixels() {
    problems=()
    local good=0
    looks 129x39+40+8 "the logo (a dark banner with light letters)" 4 40 60 100 || good=1
    looks 30x30+4+10 "the window's face beside the logo" 98 100 0 0 || good=1
    looks 190x14+4+55 "the group box's caption (dark text on the face)" 60 100 3 35 || good=1
    looks 40x13+12+79 "the start of the entry (the typed 500)" 50 100 5 40 || good=1
    looks 45x13+142+79 "the button's caption (dark text on the face)" 50 100 4 40 || good=1
    return "$good"
}
# The window may still be drawing on a busy machine: look again for a while.
for attempt in $(seq 1 20); do
    import -window root "$screenshot"
    check_pixels && break
    ((attempt < 20)) || fail "the window at ${X},${Y} (${WIDTH}x${HEIGHT}) does not look right:" \
        "$(printf '%s; ' "${problems[@]}")screenshot in $screenshot"
    sleep 0.5
done
echo "window $window shown and drawn as expected; screenshot in $screenshot"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
