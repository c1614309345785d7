# The instrumented build of scripts/call-walk (BDAEXT_CALL_WALK, off by default, native only): every
# function of the tree compiled with -finstrument-functions and without optimisation, so that each call
# a reader meets in the source is one the recorder sees; the system's and the packaged libraries'
# headers (the standard library, nlohmann-json, CLI11) are left as they are. The simulator alone links
# the recorder (bench/call_walk/call_recorder.cpp); a target that is not given it links glibc's empty
# hooks, so the rest of the tree still builds.
option(BDAEXT_CALL_WALK "Instrument every function of the tree for scripts/call-walk (native simulator)" OFF)

if(BDAEXT_CALL_WALK)
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows" OR BDAEXT_SANITIZE OR BDAEXT_FUZZ)
    message(FATAL_ERROR "BDAEXT_CALL_WALK is a plain native build of its own: without sanitizers, fuzzers or mingw-w64")
  endif()
  # DWARF 4: Debian's addr2line names the wrong file for a function of a header in GCC 12's DWARF 5
  # (a platform/ inline function came out as the plug-in's own), and the folder is read from the file.
  add_compile_options(-O0 -gdwarf-4 -finstrument-functions -finstrument-functions-exclude-file-list=/usr/include/)
endif()

# bdaext_call_walk_recorder(TARGET): links the recorder into TARGET, in the instrumented build only.
function(bdaext_call_walk_recorder target)
  if(NOT BDAEXT_CALL_WALK)
    return()
  endif()
  add_library(bdaext_call_recorder OBJECT ${CMAKE_SOURCE_DIR}/bench/call_walk/call_recorder.cpp)
  target_compile_options(bdaext_call_recorder PRIVATE -fno-instrument-functions -Wall -Wextra)
  target_link_libraries(${target} PRIVATE bdaext_call_recorder ${CMAKE_DL_LIBS})
endfunction()
