#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything and runs the whole suite.
#   bash scripts/test.sh              build/: the program, tests and benchmarks; every test
#   bash scripts/test.sh --sanitize   build-asan/: the tests under AddressSanitizer and
#                                     UndefinedBehaviorSanitizer, except those labelled
#                                     "affichage" (a real X server) and "paquet"
# Whatever an earlier run command left in build/, every option is stated again,
# and ctest fails when it finds no test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/commun.sh

usage() { sed -n '2,6s/^# \{0,1\}//p' "$0"; }
sanitise=0
case "${1:-}" in
  "") ;;
  --sanitize) sanitise=1 ;;
  -h | --help) usage; exit 0 ;;
  *) usage >&2; exit 2 ;;
esac

phase "packages" bash scripts/deps.sh test
if [ "$sanitise" -eq 0 ]; then
  phase "configure build/" configure . build "${OPTIONS_TEST[@]}"
  phase "build build/" cmake --build build
  phase "tests" ctest --test-dir build --output-on-failure --no-tests=error --timeout 300
else
  # Leaks are looked for at every exit; undefined behaviour stops the test at
  # once. Suppressions name system libraries and functions only.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizers.supp:print_suppressions=0"
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  phase "configure build-asan/" configure . build-asan "${OPTIONS_SANITIZE[@]}"
  phase "build build-asan/" cmake --build build-asan
  phase "sanitized tests" ctest --test-dir build-asan --output-on-failure --no-tests=error --timeout 600 \
    --label-exclude '^(affichage|paquet)$'
fi
