#!/usr/bin/env bash
# Redraws hostrune.ico, the Windows program icon, from the program icon dist/hostrune.svg (run from this folder):
# the sizes Windows asks for in the Explorer, the task bar and the title bar; the 256-pixel one is stored as PNG.
set -euo pipefail
svg=../../../dist/hostrune.svg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pictures=()
for size in 16 20 24 32 40 48 64 256; do
    rsvg-convert -w "$size" -h "$size" -o "$work/$size.png" "$svg"
    pictures+=("$work/$size.png")
done
/usr/bin/convert "${pictures[@]}" hostrune.ico
