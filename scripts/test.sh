#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything and runs the whole suite.
#   bash scripts/test.sh              build/: the program, tests and benchmarks; every test
#   bash scripts/test.sh --sanitize   build-asan/: the tests under AddressSanitizer and
#                                     UndefinedBehaviorSanitizer, except those labelled
#                                     "affichage" (a real X server) and "paquet"
#   bash scripts/test.sh --fuzz       build-fuzz/: the companion's reader under libFuzzer with
#                                     both sanitizers, a line then a whole file, FUZZ_SECONDS
#                                     (30) each from seeds the trainer's writer makes; fails on
#                                     a crash, a hang (10 s), a leak or a broken promise
#   bash scripts/test.sh --tsan       build-tsan/: the tests that run threads (label "fils")
#                                     under ThreadSanitizer; any data race fails its test
#   bash scripts/test.sh [MODE] --build-only   sets up and builds that tree, runs nothing
# Whatever an earlier run command left in build/, every option is stated again,
# and ctest fails when it finds no test. Tests run two at a time (one per
# processor); real-time checks never beside one another (tests/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/commun.sh

usage() { sed -n '2,16s/^# \{0,1\}//p' "$0"; }
mode=normal
construction_seule=0
for argument in "$@"; do
  case $argument in
    --sanitize) mode=asan ;;
    --tsan) mode=tsan ;;
    --fuzz) mode=fuzz ;;
    --build-only) construction_seule=1 ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
# Ends the command after its tree is built when --build-only was given.
construit() { [ "$construction_seule" -eq 0 ] || exit 0; }
EN_PARALLELE=(--parallel "$(nproc)")

# fuzz CIBLE SEEDS MAX_LEN [OPTION…]: one target for FUZZ_SECONDS from a fresh
# corpus; prints its figures (runs, coverage, corpus) whatever the outcome.
fuzz() {
  local cible=$1 graines=$2 longueur=$3; shift 3
  local corpus=build-fuzz/corpus/$cible journal=build-fuzz/$cible.log code=0
  rm -rf "$corpus" && mkdir -p "$corpus" build-fuzz/trouvailles
  "build-fuzz/tests/fuzz/$cible" -max_total_time="${FUZZ_SECONDS:-30}" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$longueur" "$@" -print_final_stats=1 -artifact_prefix=build-fuzz/trouvailles/"$cible"- \
    "$corpus" "$graines" >"$journal" 2>&1 || code=$?
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)|^Done ' "$journal" || true
  echo "corpus: $(find "$corpus" -type f | wc -l) inputs, $(du -sk "$corpus" | cut -f1) KB (seeds: $(find "$graines" -type f | wc -l))"
  if [ "$code" -ne 0 ]; then
    tail -n 60 "$journal"
    echo "$cible failed (status $code): see $journal and build-fuzz/trouvailles/"
  fi
  return "$code"
}

phase "packages" bash scripts/deps.sh test
case $mode in
  normal)
    phase "configure build/" configure . build "${OPTIONS_TEST[@]}"
    phase "build build/" cmake --build build
    construit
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
    construit
    phase "sanitized tests" ctest --test-dir build-asan --output-on-failure --no-tests=error --timeout 600 \
      --label-exclude '^(affichage|paquet)$' "${EN_PARALLELE[@]}"
    ;;
  fuzz)
    # Undefined behaviour and leaks count as crashes.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ] && export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
    phase "configure build-fuzz/" configure . build-fuzz "${OPTIONS_FUZZ[@]}"
    phase "build build-fuzz/" cmake --build build-fuzz --target fuzz_lecture_ligne fuzz_lecture_fichier graines_lecture
    construit
    rm -rf build-fuzz/graines build-fuzz/trouvailles  # each run shows only its own findings
    phase "seeds" build-fuzz/tests/fuzz/graines_lecture build-fuzz/graines
    echec=0
    phase "fuzz: one line" fuzz fuzz_lecture_ligne build-fuzz/graines/lignes 8192 || echec=1
    # Files at full length from the start: lines past the reader's 4 KB limit
    # are reached within the run, not after the fuzzer has slowly grown its inputs.
    phase "fuzz: a whole file" fuzz fuzz_lecture_fichier build-fuzz/graines/fichiers 16384 -len_control=0 || echec=1
    exit "$echec"
    ;;
  tsan)
    # The first data race stops the test with status 66, which fails it.
    # Suppressions name system libraries only (scripts/tsan.supp says why each).
    export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
    phase "configure build-tsan/" configure . build-tsan "${OPTIONS_TSAN[@]}"
    phase "build build-tsan/" cmake --build build-tsan --target tests_fils
    construit
    phase "thread-sanitized tests" ctest --test-dir build-tsan --output-on-failure --no-tests=error --timeout 600 \
      --label-regex '^fils$' "${EN_PARALLELE[@]}"
    ;;
esac
