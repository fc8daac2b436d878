#!/usr/bin/env bash
# Runs one npm script of the page (frontend/) for CTest: installs the locked packages first
# when node_modules is missing, so a fresh clone needs nothing done by hand.
set -euo pipefail
frontend="$1"
script="$2"
cd "$frontend"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
fi
exec npm run --silent "$script"
