#!/usr/bin/env bash
# Runs the drawing benchmark under Wine at 1920x1080 and 3840x2160 (or the
# sizes given as arguments), then the start-up and memory benchmark of
# Padlume.exe, the keep-on-top recovery and the guard's relock after kills
# at 1920x1080, then the refit after display changes on a resizable nested
# screen, and prints their figures. Builds first.
# Each size gets its own virtual display; the Wine prefix lives in build/bench.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PADLUME_BUILD:-$root/build}
export PADLUME_BUILD=$build
"$root/scripts/build.sh" windows >/dev/null
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1920x1080 3840x2160)
# shellcheck source=winenv.sh
. "$root/scripts/winenv.sh"
for size in "${sizes[@]}"; do
  echo "== $size"
  winenv_start "$build/bench" "$size"
  wine "$build/windows/bin/bench_drawing.exe" </dev/null 2>/dev/null | tr -d '\r' || echo "benchmark failed"
  winenv_stop
done
echo "== start-up and memory, 1920x1080"
winenv_start "$build/bench" 1920x1080
wine "$build/windows/bin/bench_startup.exe" </dev/null 2>/dev/null | tr -d '\r' || echo "benchmark failed"
echo "== keep-on-top recovery, 1920x1080"
wine "$build/windows/bin/bench_keep_on_top.exe" </dev/null 2>/dev/null | tr -d '\r' || echo "benchmark failed"
echo "== guard: kills while locked, 1920x1080"
wine "$build/windows/bin/bench_guard.exe" </dev/null 2>/dev/null | tr -d '\r' || echo "benchmark failed"
echo "== display changes while locked (nested Xephyr)"
"$root/scripts/with-resizable-screen.sh" "$build/windows/bin/bench_display_change.exe" 2>/dev/null | tr -d '\r' \
  || echo "benchmark failed"
winenv_stop
