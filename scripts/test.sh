#!/usr/bin/env bash
# Sets up, builds and runs every test: native unit tests of the core, the
# same under the sanitizers with the fuzz targets (scripts/fuzz.sh), then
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

# The portable rules again under AddressSanitizer and UndefinedBehaviorSanitizer:
# the unit tests, a replay of each fuzz target's corpus, then a short fuzzing
# run of each target (PADLUME_FUZZ_SECONDS each, 70 by default; as many at once
# as there are processors: about 4 minutes for the seven on two). New inputs go
# to a scratch folder, not into the committed corpus.
echo "== unit tests and fuzz targets under ASan + UBSan"
"$root/scripts/fuzz.sh" "${PADLUME_FUZZ_SECONDS:-70}"

echo "== Windows tests under Wine"
# shellcheck source=winenv.sh
. "$root/scripts/winenv.sh"
winenv_start "$build/windows"
trap winenv_stop EXIT
mkdir -p "$build/windows/screenshots"
ctest --test-dir "$build/windows" -j1 --output-on-failure "$@"
