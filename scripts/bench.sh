#!/usr/bin/env bash
# Runs the benchmarks under Wine and prints their figures. Builds first.
# For each screen size (1920x1080 and 3840x2160, or the sizes given as
# arguments): the drawing benchmark, the start-up, locking and memory of
# Padlume.exe (with its processor share while locked and idle for
# PADLUME_BENCH_IDLE seconds, default 60), the keep-on-top recovery and the
# time from a sleep announcement to the screen covered.
# Then, at 1920x1080, the guard's relock after kills, and the refit after
# display changes on a resizable nested screen.
# Each size gets its own virtual display; the Wine prefix lives in build/bench.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PADLUME_BUILD:-$root/build}
export PADLUME_BUILD=$build
"$root/scripts/build.sh" windows >/dev/null
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1920x1080 3840x2160)
idle=${PADLUME_BENCH_IDLE:-60}
bin=$build/windows/bin
# shellcheck source=winenv.sh
. "$root/scripts/winenv.sh"
run() {  # a benchmark program and its arguments
  wine "$@" </dev/null 2>/dev/null | tr -d '\r' || echo "benchmark failed"
}
for size in "${sizes[@]}"; do
  winenv_start "$build/bench" "$size"
  echo "== drawing, $size"
  run "$bin/bench_drawing.exe"
  echo "== start-up, locking and memory, $size"
  run "$bin/bench_startup.exe" "$idle"
  echo "== keep-on-top recovery, $size"
  run "$bin/bench_keep_on_top.exe"
  echo "== sleep announcement to the screen covered, $size"
  run "$bin/bench_sleep_lock.exe"
  winenv_stop
done
winenv_start "$build/bench" 1920x1080
echo "== guard: kills while locked, 1920x1080"
run "$bin/bench_guard.exe"
echo "== unlock check (PBKDF2 verifier), 1920x1080"
run "$bin/bench_pattern_check.exe"
echo "== display changes while locked (nested Xephyr)"
"$root/scripts/with-resizable-screen.sh" "$bin/bench_display_change.exe" 2>/dev/null | tr -d '\r' \
  || echo "benchmark failed"
winenv_stop
