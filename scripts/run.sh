#!/usr/bin/env bash
# Sets up the machine, builds the plug-ins, installs them into the user's plug-in folders and
# starts the standalone program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${COPPERHAZE_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target Copperhaze_VST3 Copperhaze_VST Copperhaze_Standalone

artefacts="$build/Copperhaze_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.vst"
rm -rf "$HOME/.vst3/Verkano-Copperhaze.vst3"
cp -r "$artefacts/VST3/Verkano-Copperhaze.vst3" "$HOME/.vst3/"
cp "$artefacts/VST/Verkano-Copperhaze.so" "$HOME/.vst/"
# Hosts get the libraries without their symbol tables; the build tree keeps the full ones.
strip --strip-all "$HOME/.vst3/Verkano-Copperhaze.vst3/Contents/x86_64-linux/Verkano-Copperhaze.so" \
                  "$HOME/.vst/Verkano-Copperhaze.so"
echo "Installed the VST3 into $HOME/.vst3 and the VST2 library into $HOME/.vst"

exec "$artefacts/Standalone/Verkano-Copperhaze" "$@"
