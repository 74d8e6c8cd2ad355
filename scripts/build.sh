#!/usr/bin/env bash
# Configures and builds both trees with the CMake presets (CMakePresets.json):
# native (portable core + unit tests) and windows (the programs, Windows
# tests, end-to-end tests, benchmarks).
# PADLUME_BUILD chooses the build folder (default: build/ in the checkout).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PADLUME_BUILD:-$root/build}
what=${1:-all}
for preset in native windows; do
  if [ "$what" = all ] || [ "$what" = "$preset" ]; then
    (cd "$root" && cmake --preset "$preset" -B "$build/$preset" >/dev/null)
    cmake --build "$build/$preset"
  fi
done
