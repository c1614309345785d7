# Checks the shipping DLL as a host's loader sees it: a PE32+ x86-64 image, exactly the three exports
# with their fixed ordinals, imports from KERNEL32.dll and ksproxy.ax only, and KsSynchronousDeviceControl
# taken from ksproxy.ax. Run with -DOBJDUMP=... -DDLL=... -P.
cmake_minimum_required(VERSION 3.21)

include(${CMAKE_CURRENT_LIST_DIR}/binary_checks.cmake)
run_tool(dump ${OBJDUMP} -p ${DLL})

string(REGEX MATCH "file format pei-x86-64" format "${dump}")
expect(format "file format pei-x86-64")
string(REGEX MATCH "Magic[ \t]+020b" magic "${dump}")
expect(magic "optional header magic 020b (PE32+)")
string(REGEX MATCH "Characteristics 0x[0-9a-fA-F]+[^\n]*\n([^\n]*\n)*[ \t]+DLL\n" is_dll "${dump}")
expect(is_dll "image characteristics say DLL")

# Exports: objdump lists the ordinal base, then each name with its index in the address table.
string(REGEX MATCH "Ordinal Base ([0-9]+)" base_line "${dump}")
set(base "${CMAKE_MATCH_1}")
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(([ \t]+\\[[ 0-9]+\\] [A-Za-z0-9_]+\n)+)" table "${dump}")
set(table "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\\[[ 0-9]+\\] [A-Za-z0-9_]+" entries "${table}")
set(exports "")
foreach(entry IN LISTS entries)
  string(REGEX MATCH "\\[ *([0-9]+)\\] ([A-Za-z0-9_]+)" parts "${entry}")
  math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
  list(APPEND exports "${ordinal}:${CMAKE_MATCH_2}")
endforeach()
string(REGEX MATCH "Export Address Table[ \t]+0*([0-9]+)\n" count_line "${dump}")
set(export_count "${CMAKE_MATCH_1}")
message(STATUS "exports: ${exports} (address table entries: ${export_count})")
set(expected_exports "1:BdaExt_CreateInstance2;2:BdaExt_DestroyInstance;3:BdaExt_GetOfflineInfo")
set(exports_match FALSE)
if(exports STREQUAL expected_exports AND export_count EQUAL 3)
  set(exports_match TRUE)
endif()
expect(exports_match "exactly the exports ${expected_exports}")

# Imports: Windows itself and the kernel-streaming proxy, nothing else (no C runtime either).
string(REGEX MATCHALL "DLL Name: [^\n]+" dll_lines "${dump}")
set(imported "")
foreach(line IN LISTS dll_lines)
  string(REGEX REPLACE "DLL Name: " "" name "${line}")
  string(STRIP "${name}" name)
  string(TOLOWER "${name}" name)
  list(APPEND imported "${name}")
endforeach()
list(SORT imported)
message(STATUS "imports: ${imported}")
set(only_expected FALSE)
if(imported STREQUAL "kernel32.dll;ksproxy.ax")
  set(only_expected TRUE)
endif()
expect(only_expected "imports from KERNEL32.dll and ksproxy.ax only")

# The ksproxy.ax block of the import table names KsSynchronousDeviceControl.
string(REGEX MATCH "DLL Name: ksproxy\\.ax\n[^\n]*\n([ \t]+[0-9a-f]+[ \t]+[0-9]+[ \t]+[A-Za-z0-9_]+\n)+" ksproxy "${dump}")
string(FIND "${ksproxy}" "KsSynchronousDeviceControl" found)
set(ks_import FALSE)
if(found GREATER -1)
  set(ks_import TRUE)
endif()
expect(ks_import "KsSynchronousDeviceControl imported from ksproxy.ax")

finish_checks()
