#!/usr/bin/env bash
# The README's run and test commands share build/: configured as the run
# command does, then as the test command does, the folder must have the tests
# and benchmarks back on, and ctest must find tests there. Uses the scripts' own
# CMake arguments (scripts/commun.sh); configures only, into a temporary folder.
# Usage: test_ordre_scripts.sh SOURCE_DIR
set -euo pipefail
SOURCE=$(realpath "$1")
cd "$SOURCE"
source scripts/commun.sh
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
B="$TMP/build"

echec() { echo "FAIL: $*"; exit 1; }
option() { sed -n "s/^$1:BOOL=//p" "$B/CMakeCache.txt"; }
nombre_tests() { ctest --test-dir "$B" -N | sed -n 's/^Total Tests: //p'; }

for ordre in "run test"; do
  rm -rf "$B"
  for commande in $ordre; do
    case $commande in
      run) configure "$SOURCE" "$B" "${OPTIONS_RUN[@]}" >"$TMP/log" 2>&1 || { cat "$TMP/log"; echec "configure (run)"; } ;;
      test) configure "$SOURCE" "$B" "${OPTIONS_TEST[@]}" >"$TMP/log" 2>&1 || { cat "$TMP/log"; echec "configure (test)"; } ;;
    esac
    case $commande in
      run) [ "$(option TONALITES_TESTS) $(option TONALITES_BENCH)" = "OFF OFF" ] ||
        echec "after the run command ($ordre): tests $(option TONALITES_TESTS), benchmarks $(option TONALITES_BENCH)" ;;
      test) [ "$(option TONALITES_TESTS) $(option TONALITES_BENCH)" = "ON ON" ] ||
        echec "after the test command ($ordre): tests $(option TONALITES_TESTS), benchmarks $(option TONALITES_BENCH)"
        n=$(nombre_tests)
        [ "${n:-0}" -gt 0 ] || echec "ctest finds no test after the test command ($ordre)" ;;
    esac
  done
  echo "order '$ordre': tests on, $n tests listed"
done
echo "scripts order: all passed"
