# The Windows build of the simulator: bdaext-sim.exe over the run's library (with the shared fakes
# compiled against mingw-w64's DirectShow headers), the shipping DLL copied beside it (never relinked)
# and the stand-in ksproxy.ax next to both. Like the Wine test program it uses the posix-threads
# compiler, for std::thread.
add_executable(bdaext-sim ${sim_program_sources} plugin_win32.cpp)
target_link_libraries(bdaext-sim PRIVATE bdaext_run bdaext_tools_timeline bdaext_fakes_win32)
target_compile_options(bdaext-sim PRIVATE -Wall -Wextra -fexceptions)
set_target_properties(bdaext-sim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
bdaext_posix_threads(bdaext-sim)

bdaext_modules_beside(bdaext-sim STANDIN)
