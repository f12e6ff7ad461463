#!/bin/sh
# Pictures of the status monitor's window in its main states (ready,
# warning, error, turn-over with "确定") and of the tray, taken under a
# private Xvfb with trayer; of the settings tool's launcher and password
# window (drawn offscreen); of the network address window after it has
# read an emulated USB printer's address; and of the fingerprint window
# (unlocked, names listed) and the margin calibration window after an
# adjustment, on an emulated printer under Xvfb; and of the watermark
# designer with a tilted watermark previewed.
# Usage: scripts/screenshots.sh [OUTPUT_DIR]
# BUILD_DIR names the build tree to use (default: build).  Prints the folder.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
out=${1:-$(mktemp -d /tmp/morv-screenshots.XXXXXX)}
mkdir -p "$out"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" >/dev/null
fi
cmake --build "$build" --target monitor_screenshots setup_screenshots setup_network_screenshots \
    finger_margin_screenshots watermark_screenshots -j2 >/dev/null

# The pictures show the program as shipped: no translations, the Chinese
# texts in the fonts of the system (fonts-wqy-zenhei).
for program in monitor/monitor_screenshots setup/setup_screenshots setup/setup_network_screenshots \
    setup/finger_margin_screenshots setup/watermark_screenshots; do
    log="$out/$(basename "$program").log"
    "$build/tests/$program" "$out" >/dev/null 2>"$log" || {
        cat "$log" >&2
        exit 1
    }
done
echo "$out"
