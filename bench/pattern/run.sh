#!/bin/bash
# The pattern bench on real photos: the nature photos of Debian's mate-backgrounds package,
# installed here when missing (they are not part of this repository). Prints the look-alike
# neighbours and the pages against the least possible (pattern_bench), then the time of the
# pattern against the JPEG export (compare.py).
#   bash bench/pattern/run.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
photos=/usr/share/backgrounds/mate/nature
if [ ! -d "$photos" ]; then
    echo "installing mate-backgrounds for its photos ..." >&2
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo flock /tmp/tramelia-apt.lock apt-get install -y -qq mate-backgrounds
fi
"$build/bench/pattern/pattern_bench" "$photos"/*.jpg
exec python3 "$(dirname "$0")/compare.py" --build "$build" --photos "$photos" --runs 3
