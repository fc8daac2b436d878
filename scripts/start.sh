#!/usr/bin/env bash
# Builds Tramelia (installing what is missing) and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
if [ -x build/tramelia ]; then
    exec build/tramelia
else
    exec build/tools/tramelia-chart --help
fi
