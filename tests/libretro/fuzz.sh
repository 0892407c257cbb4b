#!/usr/bin/env bash
# Fuzzes the libretro core's save states: builds core_fuzz (clang's libFuzzer with AddressSanitizer
# and UndefinedBehaviorSanitizer, tests/libretro/fuzz/) in build/fuzz, replays every case in
# tests/libretro/fuzz-regressions/, makes the seed corpus from the core itself (the menu, FACILE
# mid-play and completed, OFFENSIVE, played in a fixed second), then fuzzes on one core:
# - by default, as the test command runs it: 6,000 inputs from libFuzzer's seed 1, the address
#   space laid out the same (setarch -R), the same inputs on every run (it prints the corpus it
#   ends with and a digest of it, equal run after run);
# - with --explore SECONDS, for that long from a random seed (printed), to find what the fixed
#   inputs do not.
# Exits non-zero on a crash, a sanitizer's report, a leak or an input that runs past TIMEOUT
# seconds; the input is then in build/fuzz/artifacts/: once mended, keep it as it is in
# tests/libretro/fuzz-regressions/ (NAME.state, the name saying what it holds), which this run and
# core_test replay.
# Usage: bash tests/libretro/fuzz.sh [--explore SECONDS]   (TIMEOUT, default 10, in the environment)
set -euo pipefail
cd "$(dirname "$0")/../.."
seed=1 runs=6000
explore=
case "${1:-}" in
  '') ;;
  --explore)
    [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [--explore SECONDS]" >&2; exit 2; }
    explore=$2 ;;
  *) echo "usage: $0 [--explore SECONDS]" >&2; exit 2 ;;
esac
timeout=${TIMEOUT:-10}
scripts/install-deps libretro

build=build/fuzz # CMakePresets.json's fuzz
echo "== fuzz: building core_fuzz in $build"
cmake --preset fuzz >/dev/null
nice cmake --build --preset fuzz -j2 >/dev/null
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
corpus=$build/corpus
rm -rf "$corpus" "$build/artifacts"
mkdir -p "$corpus" "$build/artifacts"
"$fuzz" --write-seeds="$corpus"

# One process (no -jobs or -workers), the corpus folder not read again while it runs: the inputs
# follow from the seed and the corpus alone. Each input the corpus keeps is held in memory (a
# state is 404,099 bytes), hence the memory limit for long runs.
options=(-timeout="$timeout" -use_value_profile=1 -reload=0 -print_final_stats=1 -artifact_prefix="$build/artifacts/")
run=("$fuzz")
if [ -n "$explore" ]; then
  echo "== fuzz: $explore s from a random seed (log: $build/fuzz.log)"
  options+=(-max_total_time="$explore" -rss_limit_mb=8192)
  what="in $explore s"
else
  echo "== fuzz: $runs inputs from seed $seed (log: $build/fuzz.log)"
  options+=(-seed="$seed" -runs="$runs")
  what="in $runs inputs from seed $seed"
  # The value profile counts the bits in which compared values differ, addresses too: laid out at
  # random (ASLR), the same seed would go other ways. setarch -R lays the program out the same
  # every run, and a fixed environment (whose size moves the stack) keeps its stack in place.
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    run=(setarch "$(uname -m)" -R env -i PATH=/usr/bin:/bin ASAN_OPTIONS="$ASAN_OPTIONS" UBSAN_OPTIONS="$UBSAN_OPTIONS" "$fuzz")
  else
    echo "fuzz: setarch -R is refused here (a container's seccomp profile?): the inputs may differ from run to run" >&2
  fi
fi
status=0
"${run[@]}" "${options[@]}" "$corpus" >"$build/fuzz.log" 2>&1 || status=$?
grep -E '^(INFO: Seed:|#[0-9]+.*DONE|stat::)' "$build/fuzz.log" || true
if [ "$status" -ne 0 ]; then
  tail -n 60 "$build/fuzz.log" >&2
  echo "fuzz: core_fuzz failed (status $status); its input: $(ls "$build/artifacts/" | head -n 1)" >&2
  exit 1
fi
# libFuzzer names each input it keeps by the SHA-1 of its bytes.
echo "fuzz: corpus of $(ls "$corpus" | wc -l) inputs, digest $(ls "$corpus" | LC_ALL=C sort | sha1sum | cut -c1-12)"
echo "fuzz: no crash, hang or leak $what"
