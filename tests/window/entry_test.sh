#!/bin/sh
# The entry's two lines on standard error: the shell failing to start (no display), and SIGINT or
# SIGTERM ending the window. Both end with status 0. Usage: entry_test.sh <tramelia> <signal>
set -u
program=$1
signal=$2
err=$(mktemp)
trap 'rm -f "$err"' EXIT
fail() { echo "FAIL $*"; echo "--- stderr:"; cat "$err"; exit 1; }

if [ "$signal" = none ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY "$program" 2>"$err"
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status without a display"
    [ "$(cat "$err")" = "Error: cannot open display" ] || fail "unexpected error line"
    echo "ok   no display: one error line, status 0"
    exit 0
fi

"$program" 2>"$err" &
pid=$!
sleep 4
kill "-$signal" "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after SIG$signal"
# The program's own output is exactly these two lines, last; the graphics stack may have spoken
# before them on some machines.
expected='
Ctrl+C detected. Shutting down...'
size=$(printf '%s\n' "$expected" | wc -c)
[ "$(tail -c "$size" "$err")" = "$expected" ] || fail "the shutdown lines are not the last on stderr"
grep -q '^Error:' "$err" && fail "an error line after SIG$signal"
echo "ok   SIG$signal: blank line and the shutdown line, status 0"
