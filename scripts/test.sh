#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything and runs the whole suite.
#   bash scripts/test.sh              build/: the program, tests and benchmarks; every test
#   bash scripts/test.sh --sanitize   build-asan/: the tests under AddressSanitizer and
#                                     UndefinedBehaviorSanitizer, except those labelled
#                                     "affichage" (a real X server) and "paquet"
#   bash scripts/test.sh --tsan       build-tsan/: the tests that run threads (label "fils")
#                                     under ThreadSanitizer; any data race fails its test
# Whatever an earlier run command left in build/, every option is stated again,
# and ctest fails when it finds no test. Tests run two at a time (one per
# processor); real-time checks never beside one another (tests/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/commun.sh

usage() { sed -n '2,11s/^# \{0,1\}//p' "$0"; }
mode=normal
case "${1:-}" in
  "") ;;
  --sanitize) mode=asan ;;
  --tsan) mode=tsan ;;
  -h | --help) usage; exit 0 ;;
  *) usage >&2; exit 2 ;;
esac
EN_PARALLELE=(--parallel "$(nproc)")

phase "packages" bash scripts/deps.sh test
case $mode in
  normal)
    phase "configure build/" configure . build "${OPTIONS_TEST[@]}"
    phase "build build/" cmake --build build
    phase "tests" ctest --test-dir build --output-on-failure --no-tests=error --timeout 300 "${EN_PARALLELE[@]}"
    ;;
  asan)
    # Leaks are looked for at every exit; undefined behaviour stops the test at
    # once. Suppressions name system libraries and functions only.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
    export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizers.supp:print_suppressions=0"
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    phase "configure build-asan/" configure . build-asan "${OPTIONS_SANITIZE[@]}"
    phase "build build-asan/" cmake --build build-asan
    phase "sanitized tests" ctest --test-dir build-asan --output-on-failure --no-tests=error --timeout 600 \
      --label-exclude '^(affichage|paquet)$' "${EN_PARALLELE[@]}"
    ;;
  tsan)
    # The first data race stops the test with status 66, which fails it.
    # Suppressions name system libraries only (scripts/tsan.supp says why each).
    export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
    phase "configure build-tsan/" configure . build-tsan "${OPTIONS_TSAN[@]}"
    phase "build build-tsan/" cmake --build build-tsan --target tests_fils
    phase "thread-sanitized tests" ctest --test-dir build-tsan --output-on-failure --no-tests=error --timeout 600 \
      --label-regex '^fils$' "${EN_PARALLELE[@]}"
    ;;
esac
