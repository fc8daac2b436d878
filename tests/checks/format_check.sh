#!/usr/bin/env bash
# Fails when a C++ file of the repository is not as clang-format writes it with the repository's
# .clang-format. Usage: format_check.sh <source root>
set -euo pipefail
cd "$1"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.hpp' '*.h' '*.cc')
else
    mapfile -t files < <(find . -path ./build -prune -o -path ./frontend/node_modules -prune -o \
        \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.cc' \) -print)
fi
clang-format --dry-run -Werror "${files[@]}"
echo "${#files[@]} C++ files formatted as .clang-format says"
