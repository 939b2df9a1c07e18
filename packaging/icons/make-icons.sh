#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG drawing with ImageMagick. The PNG files are
# kept in the repository, so building needs no renderer; run this when the drawing changes.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 64 128 256; do
  convert -background none -density 384 de.morvane.Ordovis.svg -resize "${size}x${size}" \
    -depth 8 -strip -define png:exclude-chunks=date,time "de.morvane.Ordovis-$size.png"
done
