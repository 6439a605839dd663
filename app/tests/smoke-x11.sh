#!/usr/bin/env bash
# Starts the real program on a virtual X display, waits for its window titled
# "Bramblecourt", types an amount into it and saves a screenshot.
# usage: smoke-x11.sh SCREENSHOT TIMEOUT COMMAND [ARGUMENTS...]
# (COMMAND may be a launcher, such as wine with the Windows program as its argument.)
set -euo pipefail

if [[ -z "${SMOKE_INSIDE_X:-}" ]]; then
    export SMOKE_INSIDE_X=1
    exec xvfb-run -a -s "-screen 0 480x320x24 -dpi 96" "$0" "$@"
fi

screenshot=$1
wait_seconds=$2
shift 2

unset QT_QPA_PLATFORM
"$@" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 1 $((wait_seconds * 10))); do
    window=$(xdotool search --onlyvisible --name '^Bramblecourt$' 2>/dev/null | head -n 1 || true)
    [[ -n "$window" ]] && break
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before showing its window" >&2; exit 1; }
    sleep 0.1
done
[[ -n "$window" ]] || { echo "no window titled Bramblecourt appeared" >&2; exit 1; }

xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.5
xdotool type --delay 20 500
sleep 0.3
import -window root "$screenshot"
echo "window $window shown; screenshot in $screenshot"
kill "$pid"
wait "$pid" 2>/dev/null || true
