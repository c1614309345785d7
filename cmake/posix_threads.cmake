# bdaext_posix_threads(TARGET): builds a Windows program, DLL or library of the tests and tools with
# mingw-w64's posix-threads compiler (tests/windows/posix_threads.sh), since the fakes and the tools
# use std::thread and std::mutex, which the win32-threads libstdc++ lacks; the shipping DLL keeps the
# win32-threads compiler. A program or DLL also links the C++ runtime and winpthreads in statically,
# so that it needs no mingw-w64 DLL beside it under wine.
set(BDAEXT_POSIX_THREADS sh ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/posix_threads.sh)

function(bdaext_posix_threads target)
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${BDAEXT_POSIX_THREADS}")
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "STATIC_LIBRARY")
    set_target_properties(${target} PROPERTIES CXX_LINKER_LAUNCHER "${BDAEXT_POSIX_THREADS}")
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()
