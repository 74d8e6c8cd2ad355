#!/usr/bin/env bash
# Plays the main journey with scripts/demo.sh on the caller's display and
# reads the animation back: it is an endless animated GIF, one frame for each
# listed step, and its frames show, in this order, the desktop, the lock
# screen over it, the red line of a wrong pattern and the desktop again.
#
#   demo-test.sh WINDOWS_BUILD_DIR
#
# Needs DISPLAY and WINEPREFIX (scripts/winenv.sh provides them).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
winbuild=$(cd "${1:?usage: demo-test.sh WINDOWS_BUILD_DIR}" && pwd)
CONVERT=/usr/bin/convert
IDENTIFY=/usr/bin/identify

out=$winbuild/demo-test
rm -rf "$out"
mkdir -p "$out"
PADLUME_WINDOWS_BUILD=$winbuild "$root/scripts/demo.sh" --here "$out/demo.gif"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

[ -s "$out/demo.gif" ] || { echo "FAIL: no animation" >&2; exit 1; }
[ "$(head -c 6 "$out/demo.gif")" = "GIF89a" ] || fail "not a GIF89a file"
# The Netscape loop extension with 0 repeats: the animation plays forever.
grep -qa "NETSCAPE2.0" "$out/demo.gif" || fail "the animation does not loop"

list=$out/demo-frames.txt
listed=$(wc -l <"$list")
"$CONVERT" "$out/demo.gif" -coalesce "$out/frame-%02d.png"
count=$(find "$out" -name 'frame-*.png' | wc -l)
[ "$count" -eq "$listed" ] || fail "the animation has $count frames, the list $listed"
[ "$count" -ge 10 ] || fail "only $count frames"

# "R G B" of a pixel of a frame of the animation.
pixel() {
  "$CONVERT" "$(printf '%s/frame-%02d.png' "$out" "$1")" -format \
    "%[fx:round(255*p{$2,$3}.r)] %[fx:round(255*p{$2,$3}.g)] %[fx:round(255*p{$2,$3}.b)]" info:
}
green() { [ "$1" -lt 80 ] && [ "$2" -gt 180 ] && [ "$3" -lt 80 ]; }
red() { [ "$1" -gt 180 ] && [ "$2" -lt 80 ] && [ "$3" -lt 80 ]; }

# The steps the animation must show, in order, each checked at its point.
seen=""
while read -r index step x y; do
  [ "$x" -ge 0 ] || continue
  rgb=$(pixel "$index" "$x" "$y")
  read -r r g b <<<"$rgb"
  case $step in
    desktop | unlocked)
      green "$r" "$g" "$b" || fail "frame $index ($step): the desktop at $x,$y is $r $g $b, not green" ;;
    locked)
      green "$r" "$g" "$b" && fail "frame $index ($step): the desktop still shows at $x,$y" ;;
    red)
      red "$r" "$g" "$b" || fail "frame $index ($step): the line at $x,$y is $r $g $b, not red" ;;
    *) continue ;;
  esac
  echo "frame $index: $step ($r $g $b at $x,$y)"
  seen="$seen $step"
done <"$list"
[ "$seen" = " desktop locked red unlocked" ] || fail "steps shown:$seen (expected: desktop locked red unlocked)"

"$IDENTIFY" "$out/demo.gif[0]"
if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s); frames in $out" >&2
  exit 1
fi
echo "demo: every step shown"
