#!/usr/bin/env bash
# Builds the portable core with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (CMake preset "sanitize", PADLUME_FUZZ), runs the
# unit tests and the replay of each fuzz target's committed corpus (ctest),
# then fuzzes each target for SECONDS (default 70), as many side by side as
# there are processors. A finding fails the run and
# leaves its input in $PADLUME_BUILD/sanitize/fuzz-out/<target>/.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (TARGET: config_record, ...)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PADLUME_BUILD:-$root/build}
seconds=${1:-70}
shift || true

dir="$build/sanitize"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPADLUME_FUZZ=ON >/dev/null
cmake --build "$dir"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$dir" --output-on-failure

if [ "$seconds" -le 0 ]; then exit 0; fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/tests/fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
# The targets run side by side, as many at once as there are processors: each
# still gets its full SECONDS.
fuzz_one() {
  local t=$1 out="$dir/fuzz-out/$1"
  rm -rf "$out"
  mkdir -p "$out/corpus"
  # The committed corpus is read, never written: new inputs land in $out/corpus.
  if (cd "$out" && "$dir/fuzz_$t" -max_total_time="$seconds" -max_len=2048 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$out/corpus" "$root/tests/fuzz/corpus/$t" >"$out/log.txt" 2>&1); then
    echo ok >"$out/result"
  else
    echo fault >"$out/result"
  fi
}
parallel=$(nproc 2>/dev/null || echo 1)
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  echo "-- fuzz_$t for $seconds s"
  fuzz_one "$t" &
done
wait
failed=0
for t in "${targets[@]}"; do
  out="$dir/fuzz-out/$t"
  if [ "$(cat "$out/result" 2>/dev/null)" != ok ]; then
    tail -n 40 "$out/log.txt"
    echo "fuzz_$t found a fault; its input is in $out"
    failed=1
    continue
  fi
  echo -n "fuzz_$t: "
  grep -E "^stat::(number_of_executed_units|new_units_added)" "$out/log.txt" | tr '\n' ' '
  echo
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzz: ok"
