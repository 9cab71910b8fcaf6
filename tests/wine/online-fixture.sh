#!/usr/bin/env bash
# What the online tests under Wine cannot make for themselves, as a CTest fixture around them:
# - the loopback web server of the Linux tests (tests/common/loopback_server.py), serving
#   FOLDER/root and logging to FOLDER/root.log; its ports are in FOLDER/ready;
# - stand-ins for a downloaded installer in FOLDER/installers: unsigned.exe and selfsigned.exe,
#   the latter signed (osslsigncode) with a certificate naming the maker, made here and trusted
#   by nobody.
#
#   online-fixture.sh start FOLDER PYTHON STAND_IN.exe
#   online-fixture.sh stop FOLDER
set -euo pipefail

action="$1"
folder="$2"

stop_server() {
    if [[ -f "$folder/server.pid" ]]; then
        kill "$(cat "$folder/server.pid")" 2> /dev/null || true
        rm -f "$folder/server.pid"
    fi
}

if [[ "$action" == "stop" ]]; then
    stop_server
    exit 0
fi

python="$3"
stand_in="$4"
here="$(cd "$(dirname "$0")" && pwd)"

stop_server
rm -rf "$folder"
mkdir -p "$folder/root" "$folder/installers" "$folder/certificate"

installers="$folder/installers"
cp "$stand_in" "$installers/unsigned.exe"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Verkano/O=Verkano" \
    -addext "extendedKeyUsage=codeSigning" \
    -keyout "$folder/certificate/key.pem" -out "$folder/certificate/cert.pem" > /dev/null 2>&1
osslsigncode sign -certs "$folder/certificate/cert.pem" -key "$folder/certificate/key.pem" \
    -n "Copperhaze installer" -in "$stand_in" -out "$installers/selfsigned.exe" > /dev/null

# Bounded like the Wine run's longest program; the clean-up ends it sooner. Its output goes to a
# file: CTest would wait for a pipe the server holds.
setsid "$python" "$here/../common/loopback_server.py" --root "$folder/root" --log "$folder/root.log" \
    --lifetime 3600 --ready-file "$folder/ready" > "$folder/server.out" 2>&1 < /dev/null &
echo $! > "$folder/server.pid"

for ((i = 0; i < 300; ++i)); do
    [[ -f "$folder/ready" ]] && exit 0
    kill -0 "$(cat "$folder/server.pid")" 2> /dev/null || break
    sleep 0.1
done
echo "the loopback server did not start" >&2
cat "$folder/server.out" >&2
stop_server
exit 1
