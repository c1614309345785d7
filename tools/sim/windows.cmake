# The Windows build of the simulator: bdaext-sim.exe with the shared fakes compiled against mingw-w64's
# DirectShow headers, the shipping DLL copied beside it (never relinked) and the stand-in ksproxy.ax
# next to both. Like the Wine test program it uses the posix-threads compiler, for std::thread.
add_executable(bdaext-sim ${sim_sources} platform_win32.cpp)
target_link_libraries(bdaext-sim PRIVATE bdaext_tools_check bdaext_tools_tuner bdaext_tools_scenario bdaext_tools_recording bdaext_tools_host_calls bdaext_tools_timeline bdaext_tools_plugin_loader bdaext_tools_crash_report bdaext_tools_simulated_time
                                         bdaext_tools_files bdaext_fakes_win32)
target_compile_options(bdaext-sim PRIVATE -Wall -Wextra -fexceptions)
set_target_properties(bdaext-sim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
bdaext_posix_threads(bdaext-sim)

bdaext_modules_beside(bdaext-sim STANDIN)
