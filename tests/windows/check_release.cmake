# Checks that the shipping DLL is what a release must be: nothing of a runtime runs at load (no TLS,
# no static constructors or destructors, an entry routine that only answers TRUE, no writable global
# data), unwind tables kept, ASLR and DEP on, stripped with its debug information findable through
# .gnu_debuglink, the version resource with the project's version, and small.
# Run with -DOBJDUMP=... -DNM=... -DADDR2LINE=... -DWINDRES=... -DDLL=... -DVERSION=1.2.3 -DMAX_BYTES=... -P.
cmake_minimum_required(VERSION 3.21)

include(${CMAKE_CURRENT_LIST_DIR}/binary_checks.cmake)
set(debug_file ${DLL}.debug)
run_tool(headers ${OBJDUMP} -p ${DLL})
run_tool(sections ${OBJDUMP} -h ${DLL})

# ---- Size ----------------------------------------------------------------------------------------
file(SIZE ${DLL} size)
message(STATUS "size: ${size} bytes (at most ${MAX_BYTES})")
set(small FALSE)
if(size LESS_EQUAL MAX_BYTES)
  set(small TRUE)
endif()
expect(small "the DLL is at most ${MAX_BYTES} bytes")

# ---- Sections ------------------------------------------------------------------------------------
string(REGEX MATCHALL "\n +[0-9]+ [^ \n]+" section_lines "${sections}")
set(names "")
foreach(line IN LISTS section_lines)
  string(REGEX REPLACE "\n +[0-9]+ " "" name "${line}")
  list(APPEND names "${name}")
endforeach()
message(STATUS "sections: ${names}")
macro(expect_section name present what)
  set(has FALSE)
  if("${name}" IN_LIST names)
    set(has TRUE)
  endif()
  set(as_wanted FALSE)
  if(has STREQUAL "${present}")
    set(as_wanted TRUE)
  endif()
  expect(as_wanted "${what}")
endmacro()
expect_section(.tls FALSE "no .tls section")
expect_section(.CRT FALSE "no .CRT section (C start-up and TLS callback tables)")
expect_section(.data FALSE "no .data section: no writable global state")
expect_section(.bss FALSE "no .bss section: no writable global state")
expect_section(.pdata TRUE "unwind tables kept: .pdata")
expect_section(.xdata TRUE "unwind tables kept: .xdata")
expect_section(.reloc TRUE "base relocations kept: .reloc")
expect_section(.rsrc TRUE "resources: .rsrc")
expect_section(.gnu_debuglink TRUE "a .gnu_debuglink section")
set(no_debug TRUE)
foreach(name IN LISTS names)
  if(name MATCHES "^\\.debug")
    set(no_debug FALSE)
  endif()
endforeach()
expect(no_debug "stripped: no .debug_* section")

# ---- Headers: ASLR, DEP, TLS directory, entry point ------------------------------------------------
string(REGEX MATCH "DllCharacteristics[^\n]*\n(\t+[A-Z_]+\n)*" dll_characteristics "${headers}")
foreach(flag HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT)
  contains(has_flag "${dll_characteristics}" "${flag}")
  expect(has_flag "DllCharacteristics has ${flag}")
endforeach()
contains(relocs_stripped "${headers}" "relocations stripped")
set(relocatable TRUE)
if(relocs_stripped)
  set(relocatable FALSE)
endif()
expect(relocatable "relocations not stripped")
contains(base_relocations "${headers}" "Entry 5 [0-9a-f]+ 0*[1-9a-f][0-9a-f]* Base Relocation Directory")
expect(base_relocations "a base relocation directory")
contains(exception_directory "${headers}" "Entry 3 [0-9a-f]+ 0*[1-9a-f][0-9a-f]* Exception Directory")
expect(exception_directory "an exception directory (the unwind tables)")
contains(no_tls_directory "${headers}" "Entry 9 0+ 0+ Thread Storage Directory")
expect(no_tls_directory "no TLS directory, so no TLS callbacks")

# The entry routine: the debug file's symbols name it, and its code only answers TRUE.
string(REGEX MATCH "AddressOfEntryPoint[ \t]+([0-9a-fA-F]+)" entry_line "${headers}")
set(entry_rva "${CMAKE_MATCH_1}")
string(REGEX MATCH "ImageBase[ \t]+([0-9a-fA-F]+)" base_line "${headers}")
set(image_base "${CMAKE_MATCH_1}")
math(EXPR entry "0x${image_base} + 0x${entry_rva}" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR entry_end "${entry} + 16" OUTPUT_FORMAT HEXADECIMAL)
run_tool(entry_code ${OBJDUMP} -d --start-address=${entry} --stop-address=${entry_end} ${DLL})
string(REGEX MATCHALL "\n +[0-9a-f]+:\t[0-9a-f ]+\t[^\n]+" instructions "${entry_code}")
set(entry_instructions "")
foreach(instruction IN LISTS instructions)
  string(REGEX REPLACE "\n +[0-9a-f]+:\t[0-9a-f ]+\t" "" text "${instruction}")
  string(REGEX REPLACE "[ \t]+" " " text "${text}")
  list(APPEND entry_instructions "${text}")
endforeach()
list(SUBLIST entry_instructions 0 2 first_two)
message(STATUS "entry point ${entry}: ${first_two}")
set(entry_returns_true FALSE)
if(first_two STREQUAL "mov $0x1,%eax;ret")
  set(entry_returns_true TRUE)
endif()
expect(entry_returns_true "the entry routine only returns TRUE")

# ---- Static constructors and destructors -----------------------------------------------------------
# The linker lays out both lists in .text as -1, the entries, 0 (eight bytes each); with no entries
# that is -1, 0, -1, 0 from __CTOR_LIST__ on. The addresses come from the debug file's symbols.
run_tool(symbols ${NM} ${debug_file})
string(REGEX MATCH "([0-9a-f]+) T __CTOR_LIST__\n" ctor_line "${symbols}")
set(ctor_list "${CMAKE_MATCH_1}")
string(REGEX MATCH "([0-9a-f]+) T __DTOR_LIST__\n" dtor_line "${symbols}")
set(dtor_list "${CMAKE_MATCH_1}")
set(no_static_objects FALSE)
if(ctor_list AND dtor_list)
  math(EXPR lists_start "0x${ctor_list}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR lists_end "0x${dtor_list} + 16" OUTPUT_FORMAT HEXADECIMAL)
  run_tool(lists ${OBJDUMP} -s -j .text --start-address=${lists_start} --stop-address=${lists_end} ${DLL})
  string(REGEX MATCHALL "\n [0-9a-f]+ ([0-9a-f ]+)  " rows "${lists}")
  string(REGEX REPLACE "\n [0-9a-f]+ |[ ;]" "" words "${rows}")
  message(STATUS "constructor and destructor lists: ${words}")
  set(empty_lists "ffffffffffffffff0000000000000000ffffffffffffffff0000000000000000")
  if(words STREQUAL empty_lists)
    set(no_static_objects TRUE)
  endif()
endif()
expect(no_static_objects "no static constructors or destructors")

# ---- Debug information beside the DLL ------------------------------------------------------------
run_tool(debuglink ${OBJDUMP} -s -j .gnu_debuglink ${DLL})
contains(names_debug_file "${debuglink}" "BdaExtOrlisk\\.dll *\n[^\n]*\\.debug")
expect(names_debug_file ".gnu_debuglink names BdaExtOrlisk.dll.debug")
# addr2line finds the debug file only through the link, and only when its checksum matches.
run_tool(line ${ADDR2LINE} -f -e ${DLL} ${entry})
string(REPLACE "\n" " " line "${line}")
message(STATUS "addr2line ${entry}: ${line}")
contains(resolves "${line}" "^DllMain [^ ]*platform/win32/dll_entry\\.cpp:[0-9]+")
expect(resolves "the entry point resolves to DllMain and its source line through the debug file")

# ---- Version resource ------------------------------------------------------------------------------
# objdump's view of the resource directory: a type entry 16 (RT_VERSION); windres reads its content.
contains(has_version_type "${headers}" "Type Table:[^\n]*\n([^\n]*Entry: ID: 0x[0-9a-f]+,[^\n]*\n)*[^\n]*Entry: ID: 0x0*10,")
expect(has_version_type "a VERSIONINFO resource (type 16)")
run_tool(resources ${WINDRES} -i ${DLL} -O rc)
string(REPLACE "." ", " version_commas "${VERSION}")
foreach(expected
    "FILEVERSION ${version_commas}, 0"
    "PRODUCTVERSION ${version_commas}, 0"
    "VALUE \"FileVersion\", \"${VERSION}\""
    "VALUE \"ProductVersion\", \"${VERSION}\""
    "VALUE \"ProductName\", \"BdaExtOrlisk\""
    "VALUE \"OriginalFilename\", \"BdaExtOrlisk.dll\""
    "VALUE \"FileDescription\", \"")
  string(FIND "${resources}" "${expected}" at)
  set(found FALSE)
  if(at GREATER -1)
    set(found TRUE)
  endif()
  expect(found "version resource: ${expected}")
endforeach()

finish_checks()
