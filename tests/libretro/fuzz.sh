#!/usr/bin/env bash
# Fuzzes the libretro core's save states: builds core_fuzz (clang's libFuzzer with AddressSanitizer
# and UndefinedBehaviorSanitizer, tests/libretro/fuzz/) in build/fuzz, replays every case in
# tests/libretro/fuzz-regressions/, makes the seed corpus from the core itself (the menu, FACILE
# mid-play and completed, OFFENSIVE), then fuzzes for SECONDS on one core. Exits non-zero on a
# crash, a sanitizer's report, a leak or an input that runs past TIMEOUT seconds; the input is
# then in build/fuzz/artifacts/: once mended, keep it as it is in tests/libretro/fuzz-regressions/
# (NAME.state), which this run and core_test replay.
# Usage: bash tests/libretro/fuzz.sh [SECONDS]   (default 60; TIMEOUT, default 10, in the environment)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
timeout=${TIMEOUT:-10}
scripts/install-deps libretro

build=build/fuzz
echo "== fuzz: building core_fuzz in $build"
cmake -S . -B "$build" -DTANGLEWAY_PLATFORM=libretro -DTANGLEWAY_FUZZ=ON -DTANGLEWAY_TESTS=OFF \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
nice cmake --build "$build" -j2 --target core_fuzz >/dev/null
fuzz=$build/tests/libretro/fuzz/core_fuzz

# A report ends the run with the sanitizer's own status; leaks are looked for after every input.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

regressions=(tests/libretro/fuzz-regressions/*.state)
if [ -e "${regressions[0]}" ]; then
  echo "== fuzz: replaying ${#regressions[@]} regression cases"
  "$fuzz" -timeout="$timeout" "${regressions[@]}" >"$build/regressions.log" 2>&1 ||
    { cat "$build/regressions.log" >&2; echo "fuzz: a regression case failed again" >&2; exit 1; }
fi

echo "== fuzz: seed corpus from the core"
rm -rf "$build/corpus" "$build/artifacts"
mkdir -p "$build/corpus" "$build/artifacts"
"$fuzz" --write-seeds="$build/corpus"

echo "== fuzz: ${seconds} s (log: $build/fuzz.log)"
status=0
"$fuzz" -max_total_time="$seconds" -timeout="$timeout" -use_value_profile=1 -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/" "$build/corpus" >"$build/fuzz.log" 2>&1 || status=$?
grep -E '^(#[0-9]+.*DONE|stat::)' "$build/fuzz.log" || true
if [ "$status" -ne 0 ]; then
  tail -n 60 "$build/fuzz.log" >&2
  echo "fuzz: core_fuzz failed (status $status); its input: $(ls "$build/artifacts/" | head -n 1)" >&2
  exit 1
fi
echo "fuzz: no crash, hang or leak in ${seconds} s"
