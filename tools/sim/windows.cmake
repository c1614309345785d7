# The Windows build of the simulator: bdaext-sim.exe with the shared fakes compiled against mingw-w64's
# DirectShow headers, the shipping DLL copied beside it (never relinked) and the stand-in ksproxy.ax
# next to both. Like the Wine test program it uses the posix-threads compiler, for std::thread.
set(posix_threads sh ${CMAKE_SOURCE_DIR}/tests/windows/posix_threads.sh)

add_executable(bdaext-sim ${sim_sources} platform_win32.cpp
  ${fakes_dir}/bytes.cpp ${fakes_dir}/fake_property_set.cpp ${fakes_dir}/fake_filter.cpp
  ${fakes_dir}/fake_filter_driver.cpp)
target_include_directories(bdaext-sim PRIVATE ${fakes_dir}/win32 ${fakes_dir})
target_link_libraries(bdaext-sim PRIVATE bdaext_tools_common ksproxy_standin)
target_compile_options(bdaext-sim PRIVATE -Wall -Wextra -fexceptions)
target_link_options(bdaext-sim PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(bdaext-sim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                                            CXX_COMPILER_LAUNCHER "${posix_threads}"
                                            CXX_LINKER_LAUNCHER "${posix_threads}")

bdaext_modules_beside(bdaext-sim STANDIN)

# The tests run it under wine, in the Wine tests' prefix once their first test has made it.
set(BDAEXT_SIM_COMMAND wine $<TARGET_FILE:bdaext-sim>)
set(BDAEXT_SIM_ENVIRONMENT "WINEPREFIX=${BDAEXT_WINEPREFIX};WINEDEBUG=-all;DISPLAY=;WINEDLLOVERRIDES=ksproxy.ax=n;BDAEXT_SIM_LOADS_DLL=1")
set(BDAEXT_SIM_FIXTURE wine_prefix)
add_subdirectory(${CMAKE_SOURCE_DIR}/tests/sim ${CMAKE_BINARY_DIR}/tests/sim)
