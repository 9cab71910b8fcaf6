#!/usr/bin/env bash
# Sets up a fresh machine, builds everything once and runs every test (GUI tests in a virtual
# X display). This is what CI runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${COPPERHAZE_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/check-format.sh"
"$root/scripts/build.sh"

# Most tests spend their time waiting (plug-in loading, message loops, windows), not computing:
# twice as many at once as there are cores keeps the cores busy. A case that hangs is stopped
# after 5 minutes (the fuzz runs and the run command's test set their own limits).
cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure --timeout 300 -j "${COPPERHAZE_TEST_JOBS:-$(( $(nproc) * 2 ))}"

# The Windows binaries, cross-built with MinGW-w64 and tested under Wine against the Linux run.
"$root/scripts/mingw/build.sh"
"$root/tests/wine/run-tests.sh" "${COPPERHAZE_WIN_BUILD_DIR:-$root/build-win}"
