#!/usr/bin/env bash
# Makes Padlume's built-in pictures, icons and alarm sound in resources/.
# The pictures are drawn by make-assets.py (Python standard library, fixed
# seeds); ImageMagick encodes them. Run it again after changing the drawing;
# the results are committed, the build does not run this.
#
#   background.jpg       1920 x 1440 lock-screen background
#   alarm_red.png        235 x 256 warning lamp, red (alpha)
#   alarm_blue.png       235 x 256 warning lamp, blue (alpha)
#   alarm.wav            siren, PCM mono 8-bit 11025 Hz, loops seamlessly
#   padlume.ico          program icon, 256/128/64/48/40/32/24/20/16 pixels
#   tray_normal.ico      tray icon, 32/24/20/16 pixels
#   tray_off.ico         tray icon while auto-lock is off, 32/24/20/16 pixels
#   installer-welcome.bmp  side picture of the installer's first and last page
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# /usr/bin/convert is ImageMagick; another convert may come first on PATH.
CONVERT=/usr/bin/convert
IDENTIFY=/usr/bin/identify
PYTHON=/usr/bin/python3
for tool in "$CONVERT" "$IDENTIFY" "$PYTHON"; do
  [ -x "$tool" ] || { echo "make-assets: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

# The background is encoded at the JPEG quality whose file size comes
# closest to this.
TARGET_JPEG_BYTES=262872

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$PYTHON" "$here/make-assets.py" "$work"

# PNG without time stamps, so the files only change when the picture does.
png() { "$CONVERT" "$1" -strip -define png:exclude-chunks=date,time -define png:color-type=6 "PNG32:$2"; }

png "$work/alarm_red.pam" "$here/alarm_red.png"
png "$work/alarm_blue.pam" "$here/alarm_blue.png"

# An icon file of the sizes given, largest first: ico NAME SIZE...
ico() {
  local name=$1 s images=()
  shift
  for s in "$@"; do
    png "$work/${name}_$s.pam" "$work/${name}_$s.png"
    images+=("$work/${name}_$s.png")
  done
  "$CONVERT" "${images[@]}" "$work/$name.ico"
}
ico icon 256 128 64 48 40 32 24 20 16
cp "$work/icon.ico" "$here/padlume.ico"
for variant in normal off; do
  ico "tray_$variant" 32 24 20 16
  cp "$work/tray_$variant.ico" "$here/tray_$variant.ico"
done

best_q="" best_diff=""
for q in $(seq 70 98); do
  "$CONVERT" "$work/background.ppm" -strip -interlace none -sampling-factor 2x2 -quality "$q" "$work/bg-$q.jpg"
  size=$(stat -c %s "$work/bg-$q.jpg")
  diff=$(( size > TARGET_JPEG_BYTES ? size - TARGET_JPEG_BYTES : TARGET_JPEG_BYTES - size ))
  if [ -z "$best_diff" ] || [ "$diff" -lt "$best_diff" ]; then best_q=$q; best_diff=$diff; fi
  [ "$size" -gt "$TARGET_JPEG_BYTES" ] && break
done
cp "$work/bg-$best_q.jpg" "$here/background.jpg"

cp "$work/alarm.wav" "$here/alarm.wav"

# Side picture of the installer's welcome and finish pages (164 x 314, 24-bit
# BMP as NSIS wants it): a slice of the background with the icon.
"$CONVERT" "$here/background.jpg" -crop 752x1440+900+0 +repage -resize '164x314!' \
  \( "$work/icon_128.png" -resize 96x96 \) -gravity north -geometry +0+40 -composite \
  -strip -alpha off -type TrueColor "BMP3:$here/installer-welcome.bmp"

echo "background.jpg: quality $best_q, $(stat -c %s "$here/background.jpg") bytes"
for f in background.jpg alarm_red.png alarm_blue.png padlume.ico tray_normal.ico tray_off.ico installer-welcome.bmp; do
  "$IDENTIFY" "$here/$f" | sed "s|$here/||"
done
echo "alarm.wav: $(stat -c %s "$here/alarm.wav") bytes"
