#!/usr/bin/env bash
# Regenerates the interface's pictures into ui/public/ (and the packaging
# icons into ui/icons/). The outputs are committed, so the build does not need
# this; it needs librsvg2-bin (rsvg-convert) and webp (cwebp).
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in rsvg-convert cwebp node; do
  command -v "$tool" >/dev/null || { echo "make-assets: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
OUT=ui/public
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
rm -rf "$OUT/placeholders" "$OUT/backgrounds" "$OUT/banners" "$OUT/setup" "$OUT/modes" "$OUT/brand"
node scripts/make-assets.mjs "$OUT" "$SCRATCH" > "$SCRATCH/list.txt"
while read -r name w h; do
  [ -n "$name" ] || continue
  folder="${name%%/*}"
  if [ "$folder" = icons ]; then
    mkdir -p ui/icons
    rsvg-convert -w "$w" -h "$h" -o "ui/icons/${name#icons/}.png" "$SCRATCH/$name.svg"
    continue
  fi
  mkdir -p "$OUT/$folder"
  rsvg-convert -w "$w" -h "$h" -o "$SCRATCH/$name.png" "$SCRATCH/$name.svg"
  cwebp -quiet -q 74 -m 6 -metadata none "$SCRATCH/$name.png" -o "$OUT/$name.webp"
done < "$SCRATCH/list.txt"
echo "make-assets: $(find "$OUT" -type f | wc -l) files in $OUT"
