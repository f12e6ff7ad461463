#!/bin/sh
# Pictures of the status monitor's window in its main states (ready,
# warning, error, turn-over with "确定") and of the tray, and of the settings
# tool's watermark designer with a tilted watermark previewed, taken under a
# private Xvfb with trayer.  Usage: scripts/screenshots.sh [OUTPUT_DIR]
# BUILD_DIR names the build tree to use (default: build).  Prints the folder.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
out=${1:-$(mktemp -d /tmp/morv-screenshots.XXXXXX)}
mkdir -p "$out"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" >/dev/null
fi
cmake --build "$build" --target monitor_screenshots watermark_screenshots -j2 >/dev/null

# The pictures show the program as shipped: no translations, the Chinese
# texts in the fonts of the system (fonts-wqy-zenhei).
"$build/tests/monitor/monitor_screenshots" "$out" >/dev/null 2>"$out/monitor.log" || {
    cat "$out/monitor.log" >&2
    exit 1
}
"$build/tests/setup/watermark_screenshots" "$out" >/dev/null 2>"$out/watermark.log" || {
    cat "$out/watermark.log" >&2
    exit 1
}
echo "$out"
