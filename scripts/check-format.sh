#!/usr/bin/env bash
# Checks that the project's C++ sources follow .clang-format (Debian's clang-format 14); with
# --fix, formats them in place. third_party/ keeps its own style.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

command -v clang-format > /dev/null || { echo "clang-format is missing: run scripts/setup.sh first" >&2; exit 1; }

# The tracked sources in a git checkout; elsewhere (an exported tree) the project's own folders.
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h' ':!:third_party/**')
else
    mapfile -t files < <(find apps benchmarks cmake cmn platform plugin tests tools resources \
                              \( -name '*.cpp' -o -name '*.h' \) -type f 2> /dev/null | sort)
fi

if [[ ${#files[@]} -eq 0 ]]; then
    echo "check-format: no sources found" >&2
    exit 1
fi

if [[ "${1:-}" == "--fix" ]]; then
    clang-format -i "${files[@]}"
    exit 0
fi

if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "check-format: sources differ from .clang-format; run scripts/check-format.sh --fix" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
