# How every tree is built quickly, whatever its compiler flags: which linker
# links. Included by the top CMakeLists.txt before any target is declared.
include(CheckLinkerFlag)

# The linker. GNU ld spends most of a link reading debug information, and the
# test trees link about fifty programs against the toolkit, the synthesiser and
# the sanitizers' runtimes: mold links the same programs in about a third of
# GNU ld's processor time, lld in under half. "auto" takes the first the compiler accepts, else its default.
set(TONALITES_LIEUR auto CACHE STRING "Linker: auto (mold, then lld, else the compiler's default), mold, lld or defaut")
set_property(CACHE TONALITES_LIEUR PROPERTY STRINGS auto mold lld defaut)

function(tonalites_choisit_lieur)
  if(TONALITES_LIEUR STREQUAL "defaut")
    return()
  elseif(TONALITES_LIEUR STREQUAL "auto")
    set(candidats mold lld)
  else()
    set(candidats ${TONALITES_LIEUR})
  endif()
  foreach(lieur IN LISTS candidats)
    # One cached answer per linker and compiler: a tree configured again with
    # another compiler asks again.
    string(MAKE_C_IDENTIFIER "TONALITES_LIEUR_${lieur}_${CMAKE_CXX_COMPILER_ID}_${CMAKE_CXX_COMPILER_VERSION}" reponse)
    check_linker_flag(CXX "-fuse-ld=${lieur}" ${reponse})
    if(${reponse})
      message(STATUS "Linker: ${lieur}")
      add_link_options("-fuse-ld=${lieur}")
      return()
    endif()
  endforeach()
  if(NOT TONALITES_LIEUR STREQUAL "auto")
    message(FATAL_ERROR "TONALITES_LIEUR=${TONALITES_LIEUR}: the compiler cannot link with it")
  endif()
  message(STATUS "Linker: the compiler's default")
endfunction()
tonalites_choisit_lieur()

# Precompiled headers. Much of a file's compile time, in every tree, goes to
# parsing the toolkit's and the test framework's headers again: a library
# whose files read the same headers parses them once (tonalites_entetes), and
# test programs built alike share one parse (tests/CMakeLists.txt). A header
# that a file forgets to include can go unnoticed in these trees: configure one
# with -DTONALITES_ENTETES=OFF to check.
option(TONALITES_ENTETES "Precompile the headers that most files of a library or of the tests read" ON)

# tonalites_entetes(TARGET HEADER...): TARGET's files read HEADER... precompiled.
# The compiler says so when it cannot use them (flags unlike the precompiling's).
function(tonalites_entetes cible)
  if(TONALITES_ENTETES)
    target_precompile_headers(${cible} PRIVATE ${ARGN})
    target_compile_options(${cible} PRIVATE -Winvalid-pch)
  endif()
endfunction()
