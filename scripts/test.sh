#!/usr/bin/env bash
# Sets up, builds and runs every test: native unit tests of the core, then
# the Windows tests and the end-to-end tests under Wine on a virtual display.
# Extra arguments go to the Windows ctest run (for example: -R e2e_tool).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PADLUME_BUILD:-$root/build}
export PADLUME_BUILD=$build

"$root/scripts/setup.sh"
"$root/scripts/build.sh" all

echo "== native unit tests"
ctest --test-dir "$build/native" --output-on-failure

echo "== Windows tests under Wine"
# shellcheck source=winenv.sh
. "$root/scripts/winenv.sh"
winenv_start "$build/windows"
trap winenv_stop EXIT
mkdir -p "$build/windows/screenshots"
ctest --test-dir "$build/windows" -j1 --output-on-failure "$@"
