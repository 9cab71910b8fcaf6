#!/usr/bin/env bash
# Configures (once) and builds the Linux binaries in build/. Extra arguments go to the build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${COPPERHAZE_BUILD_DIR:-$root/build}"
jobs="${COPPERHAZE_JOBS:-$(nproc)}"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --parallel "$jobs" "$@"
