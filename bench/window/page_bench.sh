#!/bin/sh
# The page bench in a desktop of its own: a virtual screen as the tests use, openbox so that the
# window is maximised as the program's is, then build/bench/window/page_bench.
#   bash bench/window/page_bench.sh [BUILD_DIR]      (ROUNDS=N for other than 5 rounds)
set -eu
build=${1:-build}
bench=$(cd "$build" && pwd)/bench/window/page_bench
if [ ! -x "$bench" ]; then
    echo "no $bench: cmake --build $build --target page_bench" >&2
    exit 2
fi
exec xvfb-run -a -s "-screen 0 1600x1000x24" sh -c '
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || { echo "openbox did not start" >&2; exit 1; }
        sleep 0.1
    done
    "$1"
    status=$?
    kill $wm 2>/dev/null
    exit $status' sh "$bench"
