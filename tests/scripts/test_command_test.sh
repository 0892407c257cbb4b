#!/usr/bin/env bash
# The test command's runner (scripts/test) with its phases faked (TANGLEWAY_FAKE_PHASES): nothing
# is installed or built, and its logs go to a folder of the test's (TANGLEWAY_TEST_LOGS). --list
# names every phase; an unknown phase is refused with status 2, naming the phases, before anything
# runs; a whole run (two at a time) goes on past failing phases and runs every phase once, two side
# by side (TANGLEWAY_FAKE_TOGETHER) whatever the other's result, each phase's output whole under
# its heading, each phase only once its packages are installed, every phase's sets installed, and
# ends with a table of each phase's result and time in the list's order, the count, and status 1.
# A phase waiting for another (for its output, or kodi for package) starts only once that one has
# ended, though a slot is free meanwhile; two slots never hold three phases, the default three do;
# with one slot the phases run one after another; named phases run alone, each once, with only
# their sets installed, the others skipped.
# Usage: tests/scripts/test_command_test.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
# Nothing of the caller's run reaches the runs here.
unset TANGLEWAY_TEST_SLOTS TANGLEWAY_TEST_LOGS TANGLEWAY_FAKE_PHASES TANGLEWAY_FAKE_TOGETHER TANGLEWAY_FAKE_DEADLINE
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "test_command_test: $*" >&2; exit 1; }

# Runs scripts/test with FAKES as TANGLEWAY_FAKE_PHASES and ARGS (and the environment given before
# it: TANGLEWAY_FAKE_TOGETHER, TANGLEWAY_TEST_SLOTS); output in $work/out and $work/err, the
# run's record of what happened in $work/events, status in status.
run() {
  local fakes=$1
  shift
  status=0
  rm -rf "$work/logs"
  TANGLEWAY_TEST_LOGS=$work/logs TANGLEWAY_FAKE_PHASES=$fakes bash scripts/test "$@" >"$work/out" 2>"$work/err" || status=$?
  cp "$work/logs/fake-events" "$work/events" 2>/dev/null || : >"$work/events"
}

# What the run ran, in the order the phases ended (sorted with --sorted), and its table, one
# "phase result" line each.
ran() {
  sed -n 's/^fake phase \([a-z]*\)$/\1/p' "$work/out" | if [ "${1:-}" = --sorted ]; then sort; else cat; fi | paste -sd ' '
}
table() { sed -n '/^== phases$/,$p' "$work/out" | sed '1d;/^phases: /d' | awk '{ print $1, $2 }' | paste -sd ' '; }
# The table a run should end with: RESULT for the phases named, OTHERS for the rest of the list.
table_with() {
  local result=$1 others=$2 name line=""
  shift 2
  for name in $all; do
    if [[ " $* " == *" $name "* ]]; then line+=" $name $result"; else line+=" $name $others"; fi
  done
  echo "${line# }"
}
# The line number of EVENT in the run's record (0 when it is not there).
at() { grep -nxF "$1" "$work/events" | cut -d: -f1 | head -n 1 | grep . || echo 0; }
# Whether event FIRST happened, and before event SECOND.
before() { [ "$(at "$1")" -gt 0 ] && [ "$(at "$1")" -lt "$(at "$2")" ]; }
# The most phases that were running at once.
most_at_once() { awk '/ start$/ { n++; if (n > m) m = n } / end$/ { n-- } END { print m + 0 }' "$work/events"; }

run "" --list
[ "$status" -eq 0 ] || fail "--list ended with status $status"
all=$(awk '{ print $1 }' "$work/out" | paste -sd ' ')
[ "$(wc -w <<<"$all")" -ge 11 ] || fail "--list names too few phases: $(cat "$work/out")"
[ "$(awk 'NF < 4' "$work/out")" = "" ] || fail "--list has a phase without a few words on what it runs: $(cat "$work/out")"
for name in $all; do
  grep -q "^phase_$name()" scripts/test || fail "--list names $name, which has no function phase_$name"
done
sorted_all=$(tr ' ' '\n' <<<"$all" | sort | paste -sd ' ')

run "" host nonsense
[ "$status" -eq 2 ] || fail "an unknown phase ended with status $status, not 2"
grep -q "unknown phase 'nonsense'" "$work/err" || fail "an unknown phase is not named: $(cat "$work/err")"
grep -qF "$all" "$work/err" || fail "an unknown phase's message does not list the phases: $(cat "$work/err")"
[ "$(ran)" = "" ] || fail "with an unknown phase named, $(ran) ran"

# A whole run, two at a time: host and web side by side, web failing beside host, armel failing too.
TANGLEWAY_TEST_SLOTS=2 TANGLEWAY_FAKE_TOGETHER="host web" run "web=1 armel=3"
[ "$status" -eq 1 ] || fail "a run with failing phases ended with status $status, not 1: $(cat "$work/err")"
[ "$(ran --sorted)" = "$sorted_all" ] || fail "a whole run ran $(ran), not each of $all once"
[ "$(table)" = "$(table_with failed passed web armel)" ] || fail "a whole run's table is wrong: $(sed -n '/^== phases$/,$p' "$work/out")"
grep -Eq '^web +failed +[0-9]+m [0-5][0-9]s$' "$work/out" || fail "the table gives no time for a phase: $(cat "$work/out")"
! grep -q "did not start beside it" "$work/out" || fail "host and web did not run side by side: $(cat "$work/out")"
[ "$(most_at_once)" -eq 2 ] || fail "a whole run had $(most_at_once) phases running at once, not two at most: $(cat "$work/events")"
# Each phase's output whole under its heading, though two ran at once.
for name in $all; do
  grep -A2 -x "== $name: .*" "$work/out" | sed 1d | paste -sd '|' | grep -qx "fake phase $name|fake phase $name ends" ||
    fail "$name's output is not whole under its heading: $(cat "$work/out")"
done
before "install test" "host start" || fail "host started before its packages were installed: $(cat "$work/events")"
installed=$(sed -n 's/^install //p' "$work/events" | tr ' ' '\n' | sort | paste -sd ' ')
[ "$installed" = "arm devices kodi libretro package portmaster test web" ] || fail "a whole run installed $installed"
install_of_kodi=$(grep -n '^install .*\bkodi\b' "$work/events" | cut -d: -f1)
[ "$install_of_kodi" -lt "$(at "kodi start")" ] || fail "kodi started before its set was installed: $(cat "$work/events")"
grep -q "2 phase(s) failed" "$work/err" || fail "a run with failures does not say how many: $(cat "$work/err")"
grep -qx "phases: $(($(wc -w <<<"$all") - 2)) passed, 2 failed, 0 skipped" "$work/out" ||
  fail "a whole run does not count its phases: $(cat "$work/out")"

# A phase waits for the end of those it takes output from (or must not meet), though a slot is free
# meanwhile: portmaster, libretro and package stay until fuzz, last in the list, has started beside
# them, while the phases after them go by in the other slot.
TANGLEWAY_TEST_SLOTS=2 TANGLEWAY_FAKE_TOGETHER="portmaster fuzz" run ""
[ "$status" -eq 0 ] || fail "a passing run ended with status $status: $(cat "$work/out")"
before "portmaster end" "devices start" || fail "devices started before portmaster, whose port it takes, ended: $(cat "$work/events")"
[ "$(most_at_once)" -eq 2 ] || fail "$(most_at_once) phases ran at once, not two: $(cat "$work/events")"
TANGLEWAY_FAKE_TOGETHER="libretro fuzz" run ""
[ "$status" -eq 0 ] || fail "a passing run ended with status $status: $(cat "$work/out")"
before "libretro end" "kodi start" || fail "kodi started before libretro, whose add-on it takes, ended: $(cat "$work/events")"
TANGLEWAY_TEST_SLOTS=2 TANGLEWAY_FAKE_TOGETHER="package fuzz" run ""
[ "$status" -eq 0 ] || fail "a passing run ended with status $status: $(cat "$work/out")"
before "package end" "kodi start" || fail "kodi started before package, whose add-on install it must not meet, ended: $(cat "$work/events")"

# Never three at once with two slots: host and web, started first, wait for package in vain until
# one of them gives up and leaves it a slot. By default three run at once.
TANGLEWAY_TEST_SLOTS=2 TANGLEWAY_FAKE_TOGETHER="host web package" TANGLEWAY_FAKE_DEADLINE=2 run "" host web package
grep -q "did not start beside it" "$work/out" || fail "three phases ran at once with two slots: $(cat "$work/out")"
TANGLEWAY_FAKE_TOGETHER="host web package" run "" host web package
[ "$status" -eq 0 ] || fail "three phases did not run at once by default: $(cat "$work/out")"

# One slot: one phase after another.
TANGLEWAY_TEST_SLOTS=1 run ""
[ "$status" -eq 0 ] || fail "a passing run with one slot ended with status $status"
[ "$(ran --sorted)" = "$sorted_all" ] || fail "with one slot the run ran $(ran), not each of $all once"
[ "$(most_at_once)" -eq 1 ] || fail "with one slot $(most_at_once) phases ran at once"

run "" linux host linux
[ "$status" -eq 0 ] || fail "two passing phases ended with status $status"
[ "$(ran --sorted)" = "host linux" ] || fail "'linux host linux' ran $(ran), not host and linux once each"
[ "$(table)" = "$(table_with passed skipped host linux)" ] || fail "the named phases' table is wrong: $(sed -n '/^== phases$/,$p' "$work/out")"
grep -qx "phases: 2 passed, 0 failed, $(($(wc -w <<<"$all") - 2)) skipped" "$work/out" || fail "named phases are not counted: $(cat "$work/out")"
installed=$(sed -n 's/^install //p' "$work/events" | tr ' ' '\n' | sort | paste -sd ' ')
[ "$installed" = "devices portmaster test" ] || fail "host and linux installed $installed, not their sets"

echo "test_command_test: --list, an unknown phase, a whole run past failures two at a time, one slot, and named phases alone"
