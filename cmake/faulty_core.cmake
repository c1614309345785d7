# bdaext_faulty_core(TARGET SOURCE FILE FROM TEXT TO TEXT): the plug-in's core built with one fault, for
# the tests to show that a tool catches it: the shipping core's sources, but for a copy of FILE made at
# build time with FROM replaced by TO (which must occur exactly once, so that a change of the source
# that moves the fault's spot is noticed rather than built without the fault). The plug-in's own
# sources hold no switch for it. The Windows build makes a DLL of it (bdaext_faulty_plugin), the
# native build links it into a copy of a tool ahead of the shipping core.
function(bdaext_faulty_core target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE;FROM;TO" "")
  get_target_property(core_sources bdaext_core SOURCES)
  get_target_property(core_options bdaext_core COMPILE_OPTIONS)
  get_target_property(core_pic bdaext_core POSITION_INDEPENDENT_CODE)
  if(NOT arg_SOURCE IN_LIST core_sources)
    message(FATAL_ERROR "the plug-in's core no longer builds ${arg_SOURCE}: ${target} needs another spot")
  endif()
  list(REMOVE_ITEM core_sources ${arg_SOURCE})
  get_filename_component(file_name ${arg_SOURCE} NAME)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/${target}_source/${file_name})
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -DIN=${arg_SOURCE} -DOUT=${copy} -DFROM=${arg_FROM} -DTO=${arg_TO}
            -P ${CMAKE_SOURCE_DIR}/cmake/replace_once.cmake
    DEPENDS ${arg_SOURCE} ${CMAKE_SOURCE_DIR}/cmake/replace_once.cmake
    COMMENT "${file_name} with \"${arg_FROM}\" made \"${arg_TO}\", for ${target}"
    VERBATIM)
  add_library(${target} STATIC ${core_sources} ${copy})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC bdaext_platform)
  target_compile_options(${target} PRIVATE ${core_options})
  if(core_pic)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
endfunction()
