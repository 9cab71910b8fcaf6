#!/usr/bin/env bash
# Builds the plug-ins and the idle benchmark and runs it: a host process's CPU share with idle
# instances of the built VST3 and VST2 and with ten processing silence in real time, no editor,
# on an Xvfb display the benchmark starts itself. Extra arguments go to the benchmark (Google
# Benchmark's options).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${COPPERHAZE_BUILD_DIR:-$root/build}"

"$root/scripts/build.sh" --target copperhaze_idle_benchmark
exec "$build/benchmarks/copperhaze_idle_benchmark_artefacts/Release/copperhaze_idle_benchmark" "$@"
