#!/usr/bin/env bash
# Builds the plug-ins and the editor benchmark and runs it: opening time of the built VST3's
# editor and its idle CPU share, on an Xvfb display the benchmark starts itself (Mesa's software
# OpenGL). Extra arguments go to the benchmark (Google Benchmark's options).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${COPPERHAZE_BUILD_DIR:-$root/build}"

"$root/scripts/build.sh" --target copperhaze_editor_benchmark
exec "$build/benchmarks/copperhaze_editor_benchmark_artefacts/Release/copperhaze_editor_benchmark" "$@"
