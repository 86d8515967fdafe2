# Shared by scripts/run.sh, scripts/test.sh and the test of their order: the
# build folders and the CMake arguments of each, so that whatever one command
# leaves in a folder, the next one states every option it relies on.
# Source this file from the repository's root.

# The program alone: what the run command builds in build/.
# Every tree links with mold (or lld) when the machine has one
# (TONALITES_LIEUR=auto, cmake/Construction.cmake).
OPTIONS_RUN=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONALITES_TESTS=OFF -DTONALITES_BENCH=OFF
  -DTONALITES_LIEUR=auto)
# Everything: the program, the tests and the benchmarks, in the same build/.
OPTIONS_TEST=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONALITES_TESTS=ON -DTONALITES_BENCH=ON
  -DTONALITES_LIEUR=auto)
# The sanitized trees keep line tables only (-g1): every frame of a sanitizer's
# stack still has its file and line, without the variables' descriptions that
# made most of their compile and link time. No benchmarks: their figures mean
# nothing under a sanitizer.
# The tests under AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/,
# without optimisation: these sanitizers check every access and operation the
# source makes at -O0 (the optimiser can only remove checks), and the tree
# builds much faster than at -O1.
SANITIZERS="-fsanitize=address,undefined -fno-omit-frame-pointer"
OPTIONS_SANITIZE=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONALITES_TESTS=ON -DTONALITES_BENCH=OFF
  -DTONALITES_LIEUR=auto
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0 -g1 -DNDEBUG"
  "-DCMAKE_CXX_FLAGS=$SANITIZERS" "-DCMAKE_EXE_LINKER_FLAGS=$SANITIZERS"
  "-DCMAKE_SHARED_LINKER_FLAGS=$SANITIZERS" "-DCMAKE_MODULE_LINKER_FLAGS=$SANITIZERS")
# The reader's fuzz targets in build-fuzz/: clang and libFuzzer, with AddressSanitizer
# and UndefinedBehaviorSanitizer (any undefined behaviour stops the run); every
# object carries the fuzzer's coverage, only the fuzz targets link the fuzzer.
FUZZ_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# Optimised as users run the reader, with line tables only.
OPTIONS_FUZZ=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONALITES_TESTS=OFF -DTONALITES_BENCH=OFF
  -DTONALITES_LIEUR=auto "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG"
  -DTONALITES_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 "-DCMAKE_CXX_FLAGS=$FUZZ_FLAGS"
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined")
# The tests that run threads under ThreadSanitizer, in build-tsan/ (never the
# racy demonstration, whatever a run by hand left in the cache), at -O1: these
# tests run real threads against real clocks, and ThreadSanitizer's cost per
# access is far higher unoptimised.
SANITIZER_FILS="-fsanitize=thread"
OPTIONS_TSAN=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONALITES_TESTS=ON -DTONALITES_BENCH=OFF
  -DTONALITES_DEMO_COURSE=OFF -DTONALITES_LIEUR=auto
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
  "-DCMAKE_CXX_FLAGS=$SANITIZER_FILS" "-DCMAKE_EXE_LINKER_FLAGS=$SANITIZER_FILS"
  "-DCMAKE_SHARED_LINKER_FLAGS=$SANITIZER_FILS" "-DCMAKE_MODULE_LINKER_FLAGS=$SANITIZER_FILS")
# ccache, when the machine has it, only makes rebuilds faster. Files that read
# precompiled headers (cmake/Construction.cmake) are cached only with these
# two sloppinesses, which ccache's manual asks for with GCC's precompiled
# headers included by -include, as CMake does.
if command -v ccache >/dev/null 2>&1; then
  LANCEUR="-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_SLOPPINESS=pch_defines,time_macros;ccache"
  OPTIONS_RUN+=("$LANCEUR")
  OPTIONS_TEST+=("$LANCEUR")
  OPTIONS_SANITIZE+=("$LANCEUR")
  OPTIONS_FUZZ+=("$LANCEUR")
  OPTIONS_TSAN+=("$LANCEUR")
fi

# configure SOURCE BUILD OPTIONS...: cmake's configure step.
configure() {
  local source=$1 build=$2; shift 2
  cmake -S "$source" -B "$build" "$@"
}

# phase NAME COMMAND...: runs one step and prints how long it took.
phase() {
  local nom=$1; shift
  local debut=$SECONDS code=0
  echo "== $nom"
  "$@" || code=$?
  local duree=$((SECONDS - debut))
  printf '== %s: %dm%02ds%s\n' "$nom" $((duree / 60)) $((duree % 60)) "$([ $code -eq 0 ] || echo " (failed, status $code)")"
  return $code
}
