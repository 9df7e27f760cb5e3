#!/usr/bin/env bash
# The main job: installs the dependencies, builds the plug-ins, installs the VST3 and LV2 bundles
# into ~/.vst3 and ~/.lv2, and renders a demo signal through the installed plug-in.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/release"

"$top/scripts/deps.sh"
export PATH="/usr/lib/ccache:$PATH"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMVIRA_BUILD_TESTS=OFF -DTAMVIRA_BUILD_BENCH=OFF
cmake --build "$build" --target Tamvira2_All tmvhost

artefacts="$build/plugin/Tamvira2_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Tamvira 2.vst3" "$HOME/.lv2/Tamvira 2.lv2"
cp -r "$artefacts/VST3/Tamvira 2.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Tamvira 2.lv2" "$HOME/.lv2/"
echo "Installed: $HOME/.vst3/Tamvira 2.vst3 and $HOME/.lv2/Tamvira 2.lv2"

demo="$top/build/demo"
mkdir -p "$demo"
host=$(find "$build/tools" -type f -name tmvhost -perm -u+x | head -n 1)
# The first block already plays the default room: the WAV holds the impulse's direct sound and
# early reflections. tmvhost prints a short summary of the render (--info: its full report).
"$host" --vst3 "$HOME/.vst3/Tamvira 2.vst3" --signal impulse --rate 48000 --block 512 --blocks 200 \
    --out "$demo/tamvira-demo.wav"

if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
    echo "Starting the standalone application (close its window to finish)."
    "$artefacts/Standalone/Tamvira 2" || true
fi
