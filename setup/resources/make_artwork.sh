#!/bin/sh
# Draws the settings tool's pictures (window icon, printer picture, logo,
# print icon, theme images) with ImageMagick.  The results are committed
# beside this script; run it again after changing a drawing.
set -eu
cd "$(dirname "$0")"

# Window icon: a printer seen from the front, a sheet with a black and a
# red line coming out of it.
icon() {  # size output
    convert -size 64x64 xc:none \
        -fill '#f4f4f4' -stroke '#5a5a5a' -strokewidth 2 -draw 'rectangle 18,4 46,26' \
        -stroke none -fill '#202020' -draw 'rectangle 23,11 41,14' \
        -fill '#d21e1e' -draw 'rectangle 23,18 37,21' \
        -fill '#3d4f63' -stroke '#24303c' -strokewidth 2 -draw 'roundrectangle 5,24 59,50 6,6' \
        -stroke none -fill '#24303c' -draw 'rectangle 14,44 50,48' \
        -fill '#f4f4f4' -draw 'rectangle 17,49 47,60' \
        -fill '#202020' -draw 'rectangle 21,52 43,54' \
        -fill '#d21e1e' -draw 'rectangle 21,56 36,58' \
        -fill '#46c35a' -draw 'circle 51,31 53,31' \
        -resize "$1x$1" "$2"
}
icon 64 pic/oemSetup-64.png
icon 48 pic/oemSetup-48.png
icon 32 pic/oemSetup-32.png
icon 16 pic/oemSetup-16.png
convert pic/oemSetup-16.png pic/oemSetup-32.png pic/oemSetup-48.png pic/oemSetup-64.png pic/oemSetup.ico
cp pic/oemSetup-64.png printsetup.png
rm pic/oemSetup-16.png pic/oemSetup-32.png pic/oemSetup-48.png pic/oemSetup-64.png

# The printer picture of the fingerprint window: the desk printer with its
# paper tray, output tray and the fingerprint pad on the control panel.
convert -size 240x180 xc:white \
    -fill '#e9ecef' -stroke '#8a939c' -strokewidth 2 -draw 'roundrectangle 30,40 210,140 10,10' \
    -fill '#d5dae0' -draw 'rectangle 30,40 210,62' \
    -fill white -stroke '#8a939c' -strokewidth 1 -draw 'polygon 70,40 80,14 170,14 160,40' \
    -stroke none -fill '#202020' -draw 'rectangle 92,22 148,25' \
    -fill '#d21e1e' -draw 'rectangle 90,30 136,33' \
    -fill '#3d4f63' -draw 'rectangle 44,118 196,128' \
    -fill '#c7ced6' -stroke '#8a939c' -draw 'rectangle 40,140 200,158' \
    -fill '#3d4f63' -stroke none -draw 'roundrectangle 160,72 198,104 5,5' \
    -fill none -stroke '#9fd3ff' -strokewidth 1.5 \
    -draw 'ellipse 179,88 8,11 0,360' -draw 'ellipse 179,88 5,7 0,360' -draw 'ellipse 179,88 2,3 0,360' \
    -stroke none -fill '#46c35a' -draw 'circle 48,76 52,76' \
    -fill '#d21e1e' -draw 'circle 62,76 66,76' \
    pic/QZP749D.PNG

# Logo: the maker's name with a black and a red bar beneath.
convert -size 240x64 xc:none \
    -font Helvetica-Bold -pointsize 40 -fill '#202020' -annotate +18+42 'MORV' \
    -fill '#202020' -draw 'rectangle 18,50 110,55' \
    -fill '#d21e1e' -draw 'rectangle 114,50 136,55' \
    -fill '#d21e1e' -draw 'circle 150,22 157,22' \
    pic/MORV-LOG.PNG

# Print icon of the calibration and watermark windows: a sheet with black
# and red lines and a printed-side arrow.
convert -size 32x32 xc:none \
    -fill white -stroke '#5a5a5a' -strokewidth 1 -draw 'polygon 6,2 20,2 26,8 26,30 6,30' \
    -fill '#d5dae0' -draw 'polygon 20,2 20,8 26,8' \
    -stroke none -fill '#202020' -draw 'rectangle 9,12 23,13' -draw 'rectangle 9,16 23,17' \
    -fill '#d21e1e' -draw 'rectangle 9,20 23,21' -draw 'rectangle 9,24 18,25' \
    fileprint.png

# Theme images: a check mark, a drop-down arrow, a radio dot.
convert -size 16x16 xc:none -fill none -stroke '#d21e1e' -strokewidth 2.5 \
    -draw 'polyline 3,8 7,12 13,4' theme/check.png
convert -size 12x12 xc:none -fill '#3d4f63' -stroke none -draw 'polygon 1,4 11,4 6,9' theme/arrow-down.png
convert -size 16x16 xc:none -fill '#d21e1e' -stroke none -draw 'circle 8,8 8,4' theme/radio.png
