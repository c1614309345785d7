# bdaext_plugin_dll(TARGET CORE LIBRARY [OUTPUT_NAME NAME] [FOLDER DIR] [RESOURCE RC]): the plug-in DLL
# linked as it ships from the static library LIBRARY that holds its logic. Exports come only from the
# .def. It links no C or C++ runtime and no C start-up code: the loader calls the platform's own entry
# routine, and the platform layer supplies the allocation functions, so nothing runs at load and only
# Windows modules are imported. It is stripped after the link, its debug information in NAME.dll.debug
# beside it. The shipping DLL is the one target made from bdaext_core; the tests make another from a
# copy of the core with one fault put in (bdaext_faulty_plugin, below).
function(bdaext_plugin_dll target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CORE;OUTPUT_NAME;FOLDER;RESOURCE" "")
  if(NOT arg_OUTPUT_NAME)
    set(arg_OUTPUT_NAME ${target})
  endif()
  if(NOT arg_FOLDER)
    set(arg_FOLDER ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_library(${target} SHARED ${BDAEXT_DLL_SOURCES} ${arg_RESOURCE} ${CMAKE_SOURCE_DIR}/plugin/BdaExtOrlisk.def)
  target_link_libraries(${target} PRIVATE ${arg_CORE} kernel32)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${arg_OUTPUT_NAME} RUNTIME_OUTPUT_DIRECTORY ${arg_FOLDER})
  # The entry routine and the allocation functions, compiled as the core is (the resource is not C++).
  set(dll_cxx_options -fno-exceptions -fno-rtti -Wall -Wextra -Wpedantic ${BDAEXT_DLL_CXX_OPTIONS})
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${dll_cxx_options}>")
  target_link_options(${target} PRIVATE
    -nostdlib -Wl,--entry=DllMain
    # Code and data nobody refers to are left out (the compiler puts each function in its own section).
    -Wl,--gc-sections
    # No time stamp, so that the same sources give the same bytes.
    -Wl,--no-insert-timestamp
    # ASLR and DEP, said explicitly rather than left to the linker's defaults.
    -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat
    # Data taken from another module by auto-import would need the start-up code's pseudo-relocations:
    # fail the link instead.
    -Wl,--disable-auto-import)

  # The DLL names its debug file (with its checksum) in .gnu_debuglink, so that debuggers and
  # addr2line find it. objcopy writes the current time into the files it makes unless
  # SOURCE_DATE_EPOCH says otherwise; 0 is what the linker wrote.
  find_program(BDAEXT_OBJCOPY NAMES x86_64-w64-mingw32-objcopy REQUIRED)
  set(dll $<TARGET_FILE:${target}>)
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${BDAEXT_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug ${dll} ${dll}.debug
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${dll}.debug ${dll}
    COMMENT "Stripping ${arg_OUTPUT_NAME}.dll, debug information in ${arg_OUTPUT_NAME}.dll.debug"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY ADDITIONAL_CLEAN_FILES ${arg_FOLDER}/${arg_OUTPUT_NAME}.dll.debug)
endfunction()

# bdaext_faulty_plugin(TARGET SOURCE FILE FROM TEXT TO TEXT OUTPUT_NAME NAME FOLDER DIR): a plug-in DLL
# built from the core with one fault (bdaext_faulty_core, cmake/faulty_core.cmake). It has another name,
# lies in a folder of its own and has no install rule, so it never ships (scripts/package also refuses
# any module but the plug-in).
function(bdaext_faulty_plugin target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE;FROM;TO;OUTPUT_NAME;FOLDER" "")
  bdaext_faulty_core(${target}_core SOURCE ${arg_SOURCE} FROM "${arg_FROM}" TO "${arg_TO}")
  bdaext_plugin_dll(${target} CORE ${target}_core OUTPUT_NAME ${arg_OUTPUT_NAME} FOLDER ${arg_FOLDER})
endfunction()
