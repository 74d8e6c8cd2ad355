#!/usr/bin/env bash
# Plays Padlume's main journey by itself and writes it as an animated GIF:
# Win+A locks the screen, a wrong pattern turns red, the right one unlocks.
#
#   scripts/demo.sh [--here] [OUTPUT.gif]        (default: build/demo.gif)
#
# Without --here it sets up, builds and plays on a private virtual display
# with the test Wine prefix, as scripts/test.sh does. With --here it plays on
# the display and the Wine prefix the caller has set up (DISPLAY, WINEPREFIX:
# scripts/winenv.sh) and builds nothing. PADLUME_WINDOWS_BUILD names the
# Windows build to take the driver from (default: build/windows).
#
# The driver is the end-to-end program e2e_demo (tests/e2e/demo.cpp); it
# saves a frame of the display at each step. Beside the animation,
# OUTPUT-frames.txt lists each frame of the animation: its number (from 0),
# the step, and the point that shows the step in the animation's pixels
# (-1 -1 when none): "desktop" and "unlocked" show the desktop there, "locked"
# the cover, "red" the red line of a wrong pattern.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PADLUME_BUILD:-$root/build}
export PADLUME_BUILD=$build
# The Windows build the driver comes from (the CTest test passes its own).
winbuild=${PADLUME_WINDOWS_BUILD:-$build/windows}

here=false
if [ "${1:-}" = "--here" ]; then here=true; shift; fi
out=${1:-$build/demo.gif}
mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")

CONVERT=/usr/bin/convert
# The animation is half the screen's size; a caption band below each frame
# says what happens.
SCALE=50
CAPTION_HEIGHT=34
FONT=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf

if ! $here; then
  "$root/scripts/setup.sh"
  "$root/scripts/build.sh" windows
  # shellcheck source=winenv.sh
  . "$root/scripts/winenv.sh"
  winenv_start "$winbuild"
  trap winenv_stop EXIT
fi
[ -n "${DISPLAY:-}" ] || { echo "demo: no DISPLAY (run without --here, or source scripts/winenv.sh)" >&2; exit 1; }

frames=$winbuild/screenshots/demo
driver=$winbuild/bin/e2e_demo.exe
[ -f "$driver" ] || { echo "demo: $driver is missing (scripts/build.sh windows builds it)" >&2; exit 1; }
echo "demo: playing the journey on $DISPLAY"
"$root/scripts/wine-run.sh" "$driver" || { echo "demo: the journey failed (see above)" >&2; exit 1; }
[ -s "$frames/frames.txt" ] || { echo "demo: the driver wrote no frames" >&2; exit 1; }

caption() {
  case $1 in
    desktop) echo "Padlume waits in the tray" ;;
    locking|locked) echo "Win+A locks the screen" ;;
    drawing) echo "Draw the pattern through the dots" ;;
    red|wiped) echo "A wrong pattern turns red and is wiped" ;;
    unlocking|unlocked) echo "The right pattern unlocks" ;;
    *) echo "$1" ;;
  esac
}
scaled() { [ "$1" -lt 0 ] && echo -1 || echo $(($1 * SCALE / 100)); }

work=$(mktemp -d)
trap 'rm -rf "$work"; if ! $here; then winenv_stop; fi' EXIT
font_args=()
[ -f "$FONT" ] && font_args=(-font "$FONT")
sequence=()
list=$work/frames.txt
: >"$list"
n=0
while read -r file delay step px py mx my; do
  pointer=()
  if [ "$mx" -ge 0 ] && [ "$my" -ge 0 ]; then
    # an arrow pointer where the mouse was: the screenshot does not hold it
    pointer=(-fill white -stroke black -strokewidth 1.5 -draw
      "polygon $mx,$my $mx,$((my + 19)) $((mx + 5)),$((my + 15)) $((mx + 8)),$((my + 22)) $((mx + 11)),$((my + 21)) $((mx + 8)),$((my + 14)) $((mx + 14)),$((my + 14))")
  fi
  "$CONVERT" "$frames/$file" "${pointer[@]}" -resize "$SCALE%" \
    -background '#202431' -gravity south -splice "0x$CAPTION_HEIGHT" \
    -fill white -stroke none "${font_args[@]}" -pointsize 17 -annotate +0+8 "$(caption "$step")" \
    "$work/$file"
  sequence+=(-delay "$delay" "$work/$file")
  echo "$n $step $(scaled "$px") $(scaled "$py")" >>"$list"
  n=$((n + 1))
done < <(tr -d '\r' <"$frames/frames.txt")

"$CONVERT" "${sequence[@]}" -loop 0 -layers OptimizePlus "$work/demo.gif"
mv "$work/demo.gif" "$out"
cp "$list" "${out%.gif}-frames.txt"
echo "demo: $n frames, $(stat -c %s "$out") bytes: $out"
