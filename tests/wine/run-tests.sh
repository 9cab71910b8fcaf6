#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: a fresh Wine prefix in a temporary folder, created
# inside a 24-bit Xvfb display, one Wine server kept up for the whole run, then CTest in the
# Windows build folder. Each test program runs once as a whole and CTest reports its cases from
# that run (WineTests.cmake). The tests run one at a time: they share the prefix's registry,
# where each test program points the user's folders at its own fresh folder (WineUserFolders).
# Extra arguments go to CTest.
#
#   tests/wine/run-tests.sh [BUILD_DIR] [CTEST ARGUMENTS...]
set -euo pipefail

if [[ "${1:-}" == "--inside-display" ]]; then
    shift
    build="$1"
    shift
    started=$SECONDS
    wineboot --init > /dev/null 2>&1
    # A crash ends its program with a backtrace instead of a dialog waiting for a click.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f > /dev/null 2>&1
    wineserver --wait
    echo "Wine prefix created in $((SECONDS - started)) s"
    # Every test program starts faster against a running server.
    wineserver --persistent
    status=0
    ctest --test-dir "$build" --output-on-failure --timeout 300 "$@" --parallel 1 || status=$?
    wineserver --kill || true
    exit $status
fi

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-win"
if [[ $# -gt 0 && "$1" != -* ]]; then
    build="$(cd "$1" && pwd)"
    shift
fi

for tool in wine wineserver wineboot xvfb-run; do
    command -v "$tool" > /dev/null || { echo "$tool is missing: run scripts/setup.sh first" >&2; exit 1; }
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/copperhaze-wine-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

# A new prefix links the user's Documents, Desktop and the like to folders in HOME: those are
# the scratch folder's, not the real user's.
export HOME="$scratch/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_DOCUMENTS_DIR
export COPPERHAZE_WINEPREFIX="$scratch/prefix"
export WINEPREFIX="$COPPERHAZE_WINEPREFIX"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"

xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside-display "$build" "$@"
