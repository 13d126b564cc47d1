#!/usr/bin/env bash
# Redraws the banner and the tray icon from scratch with ImageMagick (run from this folder).
set -euo pipefail
im=/usr/bin/convert
latin=DejaVu-Sans-Bold
cjk=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc

# Banner 395x122: a calm blue gradient, a monitor with a small rack of servers, the name and a tagline (Chinese in
# banner.png, English in banner_en.png).
banner() {
    local font=$1 tagline=$2 out=$3
    $im -size 122x395 gradient:'#2f80c8'-'#173a63' -rotate 90 \
    \( -size 395x122 xc:none -fill 'rgba(255,255,255,0.06)' \
       -draw "circle 340,-20 340,110" -draw "circle 380,140 380,70" \) -composite \
    -fill 'rgba(0,0,0,0.18)' -draw "roundrectangle 26,26 104,86 6,6" \
    -fill '#eaf3fb' -draw "roundrectangle 22,22 100,82 6,6" \
    -fill '#1f5f9c' -draw "rectangle 28,28 94,74" \
    -fill '#57b6ff' -draw "rectangle 28,28 94,34" \
    -fill '#eaf3fb' -draw "polygon 54,82 68,82 72,94 50,94" -draw "roundrectangle 42,94 80,99 2,2" \
    -fill '#d6e6f5' -draw "roundrectangle 36,40 86,48 2,2" -draw "roundrectangle 36,52 86,60 2,2" \
    -draw "roundrectangle 36,64 86,72 2,2" \
    -fill '#4cd964' -draw "circle 41,44 42.6,44" -draw "circle 41,56 42.6,56" \
    -fill '#ffb020' -draw "circle 41,68 42.6,68" \
    -font $latin -pointsize 38 -fill 'rgba(0,0,0,0.25)' -annotate +125+64 'Hostrune' \
    -fill white -annotate +123+62 'Hostrune' \
    -fill '#57b6ff' -draw "rectangle 125,73 300,75" \
    -font "$font" -pointsize 15 -fill '#dcebf8' -annotate +125+98 "$tagline" \
    -depth 8 -strip -define png:color-type=2 "$out"
}
banner "$cjk" '远程桌面主机管理' banner.png
banner DejaVu-Sans 'Remote Desktop host manager' banner_en.png

# Tray icon: a rounded blue tile with a white monitor, drawn large and scaled to every size.
$im -size 256x256 gradient:'#3a93dd'-'#1b4c82' \
    \( -size 256x256 xc:black -fill white -draw "roundrectangle 8,8 247,247 48,48" \) \
    -alpha off -compose copyopacity -composite -compose over \
    -fill white -draw "roundrectangle 40,56 216,176 14,14" \
    -fill '#1f5f9c' -draw "rectangle 56,72 200,160" \
    -fill '#4cd964' -draw "circle 80,96 92,96" \
    -fill '#d6e6f5' -draw "roundrectangle 104,88 184,104 6,6" -draw "roundrectangle 72,128 184,144 6,6" \
    -fill white -draw "polygon 110,176 146,176 154,204 102,204" -draw "roundrectangle 78,200 178,216 6,6" \
    tray-256.png
for n in 16 20 24 32 40 48 64 128; do
    $im tray-256.png -filter Lanczos -resize ${n}x${n} -strip PNG32:tray-$n.png
done
$im tray-16.png tray-20.png tray-24.png tray-32.png tray-40.png tray-48.png tray-64.png tray-128.png tray.ico
rm -f tray-256.png tray-{16,20,24,32,40,48,64,128}.png

# Tick of a checked check box: white on transparent, drawn large and scaled down for clean edges.
$im -size 52x52 xc:none -stroke white -strokewidth 7 -fill none -draw "polyline 11,27 22,38 42,15" \
    -filter Lanczos -resize 13x13 -strip PNG32:check.png
