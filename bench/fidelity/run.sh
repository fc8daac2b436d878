#!/bin/bash
# The fidelity bench on real photos: the nature photos of Debian's mate-backgrounds package,
# installed here when missing (they are not part of this repository).
#   bash bench/fidelity/run.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
photos=/usr/share/backgrounds/mate/nature
if [ ! -d "$photos" ]; then
    echo "installing mate-backgrounds for its photos ..." >&2
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo flock /tmp/tramelia-apt.lock apt-get install -y -qq mate-backgrounds
fi
exec "$build/bench/fidelity/fidelity_bench" "$photos"/*.jpg
