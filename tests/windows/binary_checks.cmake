# Helpers of the checks that read the shipping DLL with the binutils (check_binary.cmake,
# check_release.cmake): run a tool and keep its output, record each check as it passes or fails, and
# fail the test at the end with the list of what failed.

# Runs a command; its standard output goes to `out`. A tool that fails fails the test at once.
function(run_tool out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} failed (${result}): ${errors}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

set(failures "")
macro(expect condition what)
  if(${condition})
    message(STATUS "ok: ${what}")
  else()
    list(APPEND failures "${what}")
    message(STATUS "FAILED: ${what}")
  endif()
endmacro()

# True in `out` when `text` contains `regex`.
function(contains out text regex)
  set(found FALSE)
  if(text MATCHES "${regex}")
    set(found TRUE)
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

macro(finish_checks)
  if(failures)
    message(FATAL_ERROR "binary checks failed: ${failures}")
  endif()
endmacro()
