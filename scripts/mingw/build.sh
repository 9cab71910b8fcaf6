#!/usr/bin/env bash
# Cross-builds the 64-bit Windows binaries in build-win/ with MinGW-w64: first the static libpng
# and libjpeg (once, cached in build-win/deps), then the plug-ins and the Windows test programs.
# Extra arguments go to the build.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${COPPERHAZE_WIN_BUILD_DIR:-$root/build-win}"
linux_build="${COPPERHAZE_BUILD_DIR:-$root/build}"
jobs="${COPPERHAZE_JOBS:-$(nproc)}"

"$root/scripts/mingw/build-deps.sh" "$build/deps"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake" \
        -DCOPPERHAZE_WIN_DEPS="$build/deps" \
        -DCOPPERHAZE_LINUX_BUILD_DIR="$linux_build" \
        -DCOPPERHAZE_BUILD_BENCHMARKS=OFF
fi
cmake --build "$build" --parallel "$jobs" "$@"
