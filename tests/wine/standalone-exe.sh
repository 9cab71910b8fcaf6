#!/usr/bin/env bash
# The standalone program under Wine: its window appears; a second start ends and leaves that
# window alone; a close message (taskkill without /F posts WM_CLOSE to each of the program's
# top-level windows, JUCE's hidden ones included) ends it and leaves the state, the audio set-up
# and the window's position in the prefix's AppData.
#
#   standalone-exe.sh PROGRAM.exe
set -euo pipefail

exe="$1"
export WINEPREFIX="${COPPERHAZE_WINEPREFIX:-$(cd "$(dirname "$exe")" && pwd)/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"
title="Verkano-CopperhazeEx"

fail() {
    echo "FAIL: $*" >&2
    [[ -n "${log:-}" && -f "$log" ]] && cat "$log" >&2
    exit 1
}

window_count() {
    xwininfo -root -tree | grep -c "\"$title\"" || true
}

wait_for() {
    local condition="$1" tenths="$2"
    for ((i = 0; i < tenths; ++i)); do
        eval "$condition" && return 0
        sleep 0.1
    done
    return 1
}

# Where the program keeps its settings: the prefix user's AppData (its name follows the Unix user).
settings_file() {
    find "$WINEPREFIX/drive_c/users" -path "*/AppData/Roaming/Verkano/Verkano-CopperhazeEx.cfg" 2> /dev/null | head -n 1
}

# The value stored under a key, as the settings file's XML writes it.
stored() {
    sed -n "s/.*<VALUE name=\"$1\" val=\"\([^\"]*\)\".*/\1/p" "$(settings_file)"
}

end_forcibly() {
    wine taskkill /F /IM "$(basename "$exe")" > /dev/null 2>&1 || true
}

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
rm -f "$(settings_file)"
wine "$exe" > "$log" 2>&1 < /dev/null &
first=$!

wait_for '[[ $(window_count) -ge 1 ]]' 600 || fail "no window titled $title appeared"
shown=$(window_count)
echo "window shown"

status=0
timeout 120 wine "$exe" > /dev/null 2>&1 < /dev/null || status=$?
[[ $status -eq 0 ]] || fail "the second start ended with $status"
kill -0 "$first" 2> /dev/null || fail "the first instance ended when the second started"
[[ $(window_count) -eq $shown ]] || fail "the second start left a window"
echo "second start ended"

# The window's place on the screen, to compare with what is stored.
read -r x y < <(xwininfo -name "$title" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}')

started=$SECONDS
wine taskkill /IM "$(basename "$exe")" > /dev/null 2>&1 || true
if ! wait_for '! kill -0 "$first" 2> /dev/null' 300; then
    end_forcibly
    fail "the program did not end on a close message (taskkill without /F)"
fi
echo "a close message ended it in $((SECONDS - started)) s"

[[ -n "$(settings_file)" ]] || fail "no settings file in the prefix's AppData"
# audioSetup is there but empty: Wine offers no audio device to open.
for key in filterState posX posY audioSetup shouldMuteInput; do
    grep -q "<VALUE name=\"$key\"" "$(settings_file)" || fail "$key missing from $(settings_file): $(cat "$(settings_file)")"
done
[[ "$(stored filterState)" =~ ^[0-9]+\.[.A-Za-z0-9+]+$ ]] || fail "no effect state stored: $(stored filterState)"
[[ "$(stored shouldMuteInput)" == 1 ]] || fail "shouldMuteInput is $(stored shouldMuteInput)"
[[ "$(stored posX) $(stored posY)" == "$x $y" ]] || fail "stored position $(stored posX) $(stored posY), window at $x $y"
echo "state and position ($x, $y) stored in $(settings_file)"
