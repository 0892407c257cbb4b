#!/usr/bin/env bash
# The test command's runner (scripts/test) with its phases faked (TANGLEWAY_FAKE_PHASES): nothing
# is installed or built. --list names every phase; an unknown phase is refused with status 2,
# naming the phases, before anything runs; a whole run goes on past failing phases, runs every
# phase once in the list's order, installs every phase's sets and ends with a table of each
# phase's result and time, and status 1; named phases run alone, in the list's order whatever
# the order named, each once, with only their sets installed, the others skipped, and status 0.
# Usage: tests/scripts/test_command_test.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "test_command_test: $*" >&2; exit 1; }
all="host web package sanitize armel portmaster devices linux libretro kodi fuzz"

# Runs scripts/test with FAKES as TANGLEWAY_FAKE_PHASES and ARGS; output in $work/out and
# $work/err, status in status.
run() {
  local fakes=$1
  shift
  status=0
  TANGLEWAY_FAKE_PHASES=$fakes bash scripts/test "$@" >"$work/out" 2>"$work/err" || status=$?
}

# What the run ran, in order, and its table, one "phase result" line each.
ran() { sed -n 's/^fake phase //p' "$work/out" | paste -sd ' '; }
table() { sed -n '/^== phases$/,$p' "$work/out" | sed '1d;/^phases: /d' | awk '{ print $1, $2 }' | paste -sd ' '; }

run "" --list
[ "$status" -eq 0 ] || fail "--list ended with status $status"
[ "$(awk '{ print $1 }' "$work/out" | paste -sd ' ')" = "$all" ] || fail "--list does not name the phases in order: $(cat "$work/out")"
[ "$(awk 'NF < 4' "$work/out")" = "" ] || fail "--list has a phase without a few words on what it runs: $(cat "$work/out")"

run "" host nonsense
[ "$status" -eq 2 ] || fail "an unknown phase ended with status $status, not 2"
grep -q "unknown phase 'nonsense'" "$work/err" || fail "an unknown phase is not named: $(cat "$work/err")"
grep -qF "$all" "$work/err" || fail "an unknown phase's message does not list the phases: $(cat "$work/err")"
[ "$(ran)" = "" ] || fail "with an unknown phase named, $(ran) ran"

run "web=1 armel=3"
[ "$status" -eq 1 ] || fail "a run with failing phases ended with status $status, not 1"
[ "$(ran)" = "$all" ] || fail "a whole run ran $(ran), not $all"
[ "$(table)" = "host passed web failed package passed sanitize passed armel failed portmaster passed devices passed linux passed libretro passed kodi passed fuzz passed" ] ||
  fail "a whole run's table is wrong: $(sed -n '/^== phases$/,$p' "$work/out")"
grep -Eq '^web +failed +[0-9]+m [0-5][0-9]s$' "$work/out" || fail "the table gives no time for a phase: $(cat "$work/out")"
grep -q "^test: would install arm devices kodi libretro package portmaster test web$" "$work/out" ||
  fail "a whole run does not install every phase's sets: $(grep 'would install' "$work/out")"
grep -q "2 phase(s) failed" "$work/err" || fail "a run with failures does not say how many: $(cat "$work/err")"
grep -qx "phases: 9 passed, 2 failed, 0 skipped" "$work/out" || fail "a whole run does not count its phases: $(cat "$work/out")"

run "" linux host linux
[ "$status" -eq 0 ] || fail "two passing phases ended with status $status"
[ "$(ran)" = "host linux" ] || fail "'linux host linux' ran $(ran), not host then linux once each"
[ "$(table)" = "host passed web skipped package skipped sanitize skipped armel skipped portmaster skipped devices skipped linux passed libretro skipped kodi skipped fuzz skipped" ] ||
  fail "the named phases' table is wrong: $(sed -n '/^== phases$/,$p' "$work/out")"
grep -qx "phases: 2 passed, 0 failed, 9 skipped" "$work/out" || fail "named phases are not counted: $(cat "$work/out")"
grep -q "^test: would install devices portmaster test$" "$work/out" ||
  fail "host and linux install more or less than their sets: $(grep 'would install' "$work/out")"

echo "test_command_test: --list, an unknown phase, a whole run past failures, and named phases alone"
