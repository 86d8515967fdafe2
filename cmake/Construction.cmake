# How every tree is built quickly, whatever its compiler flags: which linker
# links, and which libraries are compiled a few files at a time. Included by
# the top CMakeLists.txt before any target is declared.
include(CheckLinkerFlag)

# The linker. GNU ld spends most of a link reading debug information, and the
# test trees link about fifty programs against the toolkit, the synthesiser and
# the sanitizers' runtimes: mold (then lld) links the same programs several
# times faster. "auto" takes the first the compiler accepts, else its default.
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

# Unity builds: a library's files compiled a few at a time in one unit, so that
# the toolkit's headers are read once per unit instead of once per file. Off in
# the tree users build (each file must stand alone there, so a missing include
# shows); on in the sanitized trees, which only run the tests.
option(TONALITES_UNITE "Compile the libraries' files a few at a time (unity builds)" OFF)

# tonalites_unite(<library>...): the libraries whose files may share a unit.
# Files with a helper of the same name in an anonymous namespace cannot (the
# sound library's files, for one, each have their own Relais); set
# SKIP_UNITY_BUILD_INCLUSION on such a file, or leave its library out.
function(tonalites_unite)
  if(TONALITES_UNITE)
    set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()
