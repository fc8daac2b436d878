#!/usr/bin/env bash
# Builds the fuzz targets with clang++ (libFuzzer, address and undefined-behaviour checks) in a
# build of their own and runs each for a while from seed corpora made by code. A finding fails
# the run and is left as <build>/crash-<target>-*: keep it under regressions/<target>/ once
# mended. Without the compiler the targets cannot be built; that is said, and the run passes.
# Usage: run.sh <source root> <build folder> <seed maker> <seconds> [clang++]
set -euo pipefail
source_root=$1 build=$2 seeder=$3 seconds=$4 cxx=${5:-clang++-16}

if ! command -v "$cxx" >/dev/null 2>&1; then
    echo "skipped: $cxx not found"
    exit 0
fi
cc=$(command -v "$cxx")
cc=${cc/clang++/clang}
cmake -S "$source_root/tests/fuzz/clang" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$(command -v "$cxx")" -DCMAKE_C_COMPILER="$cc" >/dev/null
cmake --build "$build" -j"$(nproc)"

rm -rf "$build/seeds"
"$seeder" "$build/seeds"
status=0
for target in picture exif chart_file bridge document; do
    # The corpus grows from run to run in the build folder; the generated inputs start it.
    mkdir -p "$build/corpus/$target"
    echo "== fuzz_$target for ${seconds}s"
    if ! "$build/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 \
        -print_final_stats=1 -artifact_prefix="$build/crash-$target-" \
        "$build/corpus/$target" "$build/seeds/$target" 2>"$build/fuzz_$target.log"; then
        tail -n 60 "$build/fuzz_$target.log"
        echo "fuzz_$target found a fault; its input: $(ls "$build"/crash-"$target"-* 2>/dev/null)"
        status=1
    else
        grep -E "^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb)" \
            "$build/fuzz_$target.log" || true
    fi
done
exit $status
