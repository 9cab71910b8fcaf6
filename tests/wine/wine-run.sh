#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine; CTest puts this in front of every Windows test
# program. The prefix is COPPERHAZE_WINEPREFIX (tests/wine/run-tests.sh makes a fresh one for
# each run) or else one beside the program. A prefix is created on first use, with the display
# already there: one first started without a display, or on an 8-bit screen, leaves JUCE's
# display code without monitors.
set -euo pipefail

if [[ $# -lt 1 ]]; then
    echo "usage: $0 PROGRAM.exe [ARGUMENTS...]" >&2
    exit 2
fi

export WINEPREFIX="${COPPERHAZE_WINEPREFIX:-$(cd "$(dirname "$1")" && pwd)/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installers: nothing here is .NET or HTML, and they would ask to download.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"

if [[ -z "${DISPLAY:-}" ]]; then
    echo "wine-run.sh: no X display; run under xvfb-run -a -s \"-screen 0 1280x1024x24\"" >&2
    exit 2
fi

if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
            wineboot --init > /dev/null 2>&1
            # A crash must end the program with a backtrace on stderr: Wine's crash dialog
            # would wait on the virtual display for a click that never comes.
            wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f > /dev/null 2>&1
            wineserver --wait
        fi
    ) 9> "$WINEPREFIX.lock"
fi

# Wine's helper processes (services, the desktop's explorer) start on demand and inherit the
# program's standard handles; they outlive it, so a pipe given to them would not close and CTest
# would wait for it. The program writes to files instead, which are copied out when it ends.
output="$(mktemp)"
errors="$(mktemp)"
copy_out() {
    cat "$output"
    cat "$errors" >&2
    rm -f "$output" "$errors"
}
trap 'copy_out; exit 143' TERM INT

status=0
wine "$@" > "$output" 2> "$errors" < /dev/null || status=$?
copy_out
exit $status
