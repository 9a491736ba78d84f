#!/usr/bin/env bash
# Draws the program's logo and icon into resources/images/ (ImageMagick and DejaVu fonts).
# The results are committed; run this again only to change them.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/resources/images"
mkdir -p "$out"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
accent='#e8730c'

convert -size 512x512 xc:none -fill "$accent" -draw "roundrectangle 16,16 495,495 96,96" \
    -fill white -font "$font" -pointsize 300 -gravity center -annotate +0+10 "A" \
    -strip "$out/zemIcon.png"

convert -size 640x128 xc:none -fill "$accent" -draw "roundrectangle 4,14 104,114 22,22" \
    -fill white -font "$font" -pointsize 80 -annotate +25+95 "A" \
    -fill '#3c3c3c' -font "$font" -pointsize 72 -annotate +124+92 "Amplora" \
    -strip "$out/zemLogo.png"
