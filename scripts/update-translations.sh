#!/usr/bin/env bash
# Brings translations/hostrune_en.ts up to date with the texts in src/: new texts come in unfinished (fill in their
# English with Qt Linguist or an editor), texts no longer used go. The build compiles the file into the program.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate-qt6 || command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
"$lupdate" -locations none -no-obsolete -source-language zh_CN -target-language en src -ts translations/hostrune_en.ts
