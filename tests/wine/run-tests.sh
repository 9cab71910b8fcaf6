#!/usr/bin/env bash
# Runs the Windows build's tests under Wine, in two lanes side by side: the GUI test program in
# one, every other test in the other. Each lane has a fresh Wine prefix and HOME in a temporary
# folder, created inside a 24-bit Xvfb display of its own (the GUI tests look at what is on their
# screen), one Wine server kept up for the whole lane, then CTest in the Windows build folder.
# Each test program runs once as a whole and CTest reports its cases from that run
# (WineTests.cmake). Within a lane the tests run one at a time: they share the prefix's registry,
# where each test program points the user's folders at its own fresh folder (WineUserFolders).
# The lanes mostly wait on Wine and on timers, so they overlap well even on two cores.
# Extra arguments go to CTest, in both lanes.
#
#   tests/wine/run-tests.sh [BUILD_DIR] [CTEST ARGUMENTS...]
set -euo pipefail

# Inside a lane's display: --inside-display BUILD list|run [CTEST ARGUMENTS...]
if [[ "${1:-}" == "--inside-display" ]]; then
    build="$2"
    mode="$3"
    shift 3
    if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
        started=$SECONDS
        wineboot --init > /dev/null 2>&1
        # A crash ends its program with a backtrace instead of a dialog waiting for a click.
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f > /dev/null 2>&1
        wineserver --wait
        echo "Wine prefix created in $((SECONDS - started)) s"
    fi
    # Every test program starts faster against a running server.
    wineserver --persistent
    status=0
    if [[ "$mode" == list ]]; then
        # Lists every program's cases once (CTest keeps the lists until a program is rebuilt), so
        # that the two lanes never write the same list at the same time.
        ctest --test-dir "$build" -N > /dev/null || status=$?
    else
        ctest --test-dir "$build" --output-on-failure --timeout 300 "$@" --parallel 1 || status=$?
    fi
    wineserver --kill || true
    exit $status
fi

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-win"
if [[ $# -gt 0 && "$1" != -* ]]; then
    build="$(cd "$1" && pwd)"
    shift
fi

for tool in wine wineserver wineboot xvfb-run Xvfb; do
    command -v "$tool" > /dev/null || { echo "$tool is missing: run scripts/setup.sh first" >&2; exit 1; }
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/copperhaze-wine-XXXXXX")"
lane_pid=""
trap '[[ -n "$lane_pid" ]] && kill "$lane_pid" 2> /dev/null; rm -rf "$scratch"' EXIT

unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_DOCUMENTS_DIR
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"

# A free display number, held by the caller's Xvfb once it starts: xvfb-run -a picks the lowest
# one without a lock file, so two lanes started together could pick the same one.
free_display() {
    local n=$1
    while [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]]; do
        n=$((n + 1))
    done
    echo "$n"
}

# One lane: a new prefix links the user's Documents, Desktop and the like to folders in HOME,
# which are the lane's scratch folders, not the real user's.
run_lane() {
    local name="$1" display="$2"
    shift 2
    export HOME="$scratch/$name/home"
    export COPPERHAZE_WINEPREFIX="$scratch/$name/prefix"
    export WINEPREFIX="$COPPERHAZE_WINEPREFIX"
    mkdir -p "$HOME"
    xvfb-run -n "$display" -s "-screen 0 1280x1024x24" "$0" --inside-display "$build" "$@"
}

run_lane other "$(free_display 99)" list

gui_display="$(free_display 99)"
run_lane gui "$gui_display" run -L '^gui$' "$@" > "$scratch/gui.log" 2>&1 &
lane_pid=$!
# Let the first lane's Xvfb take its number before the second looks for one.
for _ in $(seq 50); do
    [[ -e "/tmp/.X$gui_display-lock" ]] && break
    sleep 0.1
done

status=0
run_lane other "$(free_display $((gui_display + 1)))" run -LE '^gui$' "$@" || status=$?

gui_status=0
wait "$lane_pid" || gui_status=$?
lane_pid=""
echo
echo "=== The GUI test program's lane ==="
cat "$scratch/gui.log"
[[ $gui_status -ne 0 ]] && status=$gui_status
exit $status
