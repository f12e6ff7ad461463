#!/usr/bin/env bash
# scripts/demo.sh [BUILD_DIR [tcp|usb]]: the road of one print job, shown.
#
# A private CUPS scheduler and a simulated MORV printer, on TCP (the socket
# backend; the default) or on an emulated USB bus (CUPS's own usb backend),
# a QZP749D queue, a two-page sample document (black text with a red stamp,
# and a second page) printed with lp; then the dialogue in brief, the
# driver's state files, and the pages the printer received as PNG pictures
# in a folder of their own.  Everything started is stopped again.  Needs
# root (the scheduler runs its filters as user lp) and a build with the
# tests (the demo program lives beside them).
set -euo pipefail

build=${1:-build}
transport=${2:-tcp}
case "$transport" in
    tcp|usb) ;;
    *) echo "demo: unknown transport \"$transport\" (tcp or usb)" >&2; exit 2 ;;
esac
demo="$build/tests/e2e/morv-print-demo"
if [ ! -x "$demo" ]; then
    echo "demo: $demo is missing; build the project first (./run.sh build)" >&2
    exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "demo: run it as root: the private scheduler runs its filters as user lp" >&2
    exit 1
fi

out=$(mktemp -d /tmp/morv-demo.XXXXXX)
chmod 0755 "$out"
status=0
"$demo" "$out" "$transport" || status=$?

shopt -s nullglob
for picture in "$out"/page-*.ppm; do
    if command -v convert >/dev/null 2>&1; then
        convert "$picture" "${picture%.ppm}.png" && rm -f "$picture"
    fi
done
echo "== the pages as the printer received them (black and red planes composed):"
echo "   $out"
for file in "$out"/*; do
    echo "   $(basename "$file")"
done
exit $status
