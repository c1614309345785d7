# A plug-in built with a planted race, for --schedules: its destruction skips the wait for the worker
# when the worker's frame pointer is already cleared, taking that for a worker that is done; and its
# worker clears the pointer as it leaves its loop, before its last request (switching the receiver
# off). In the default order the host sets the stop event, sees the worker still in its wait and
# waits; only an order that lets the worker run between the two and then stops it inside that request
# lets destruction return while the request is still to come. Built from copies of the two sources
# made at build time; the plug-in's own sources hold no switch for it, and it never ships.
get_target_property(racy_core_sources bdaext_core SOURCES)
get_target_property(racy_core_options bdaext_core COMPILE_OPTIONS)
set(racy_folder ${CMAKE_CURRENT_BINARY_DIR}/racy)
set(racy_replace ${CMAKE_SOURCE_DIR}/cmake/replace_once.cmake)

# racy_copy(SOURCE FROM TO [FROM TO ...]): SOURCE (from the tree's root) copied with each FROM replaced
# by its TO, in place of the original among the racy core's sources.
function(racy_copy source)
  set(original ${CMAKE_SOURCE_DIR}/${source})
  get_filename_component(name ${source} NAME)
  set(copy ${racy_folder}/${name})
  if(NOT original IN_LIST racy_core_sources)
    message(FATAL_ERROR "the plug-in's core no longer builds ${original}: the racy plug-in needs another spot")
  endif()
  list(REMOVE_ITEM racy_core_sources ${original})
  list(APPEND racy_core_sources ${copy})
  set(racy_core_sources ${racy_core_sources} PARENT_SCOPE)
  set(steps)
  set(from_file ${original})
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs from to)
    list(APPEND steps COMMAND ${CMAKE_COMMAND} -DIN=${from_file} -DOUT=${copy} "-DFROM=${from}" "-DTO=${to}" -P
         ${racy_replace})
    set(from_file ${copy})
  endwhile()
  add_custom_command(OUTPUT ${copy} ${steps}
    DEPENDS ${original} ${racy_replace}
    COMMENT "${name} with the planted race, for the racy plug-in"
    VERBATIM)
endfunction()

# (A semicolon in a FROM or TO is written $<SEMICOLON>: CMake would split the list there.)
racy_copy(plugin/ext_api_orlisk.cpp "WaitForSingleObject(m_hThread.get(), INFINITE)"
          "if (m_pWorkerFrame != nullptr) WaitForSingleObject(m_hThread.get(), INFINITE)")
# The worker clears the pointer as it leaves its loop in place of on its way out: after the late
# request it touches the freed instance no more, so that the run ends in the same finding in every
# build rather than in whatever a write into freed memory does to the heap.
racy_copy(remote/remote_worker.cpp "StopRemoteReception(set)" "m_pWorkerFrame = nullptr, StopRemoteReception(set)"
          "self->m_pWorkerFrame = nullptr" "(void)self")

add_library(bdaext_core_racy STATIC ${racy_core_sources})
target_include_directories(bdaext_core_racy PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(bdaext_core_racy PUBLIC bdaext_platform)
target_compile_options(bdaext_core_racy PRIVATE ${racy_core_options})

set(racy_scenario ${CMAKE_CURRENT_LIST_DIR}/destroy-after-polls.json)
if(NOT BDAEXT_WINDOWS)
  # The simulator with the racy core linked ahead of the library's, whose exports it then takes.
  set_target_properties(bdaext_core_racy PROPERTIES POSITION_INDEPENDENT_CODE ON)
  add_executable(bdaext-sim-racy ${CMAKE_SOURCE_DIR}/tools/sim/main.cpp ${CMAKE_SOURCE_DIR}/tools/sim/options.cpp
                 ${CMAKE_SOURCE_DIR}/tools/sim/plugin_native.cpp)
  target_link_libraries(bdaext-sim-racy PRIVATE bdaext_run bdaext_tools_timeline bdaext_core_racy)
  set_target_properties(bdaext-sim-racy PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${racy_folder})
  set(racy_command sh ${sim_tests_dir}/bounded.sh $<TARGET_FILE:bdaext-sim-racy>)
else()
  bdaext_plugin_dll(bdaext_racy_plugin CORE bdaext_core_racy OUTPUT_NAME racy-destruction FOLDER ${racy_folder})
  set(racy_command ${sim_command} --dll $<TARGET_FILE:bdaext_racy_plugin>)
endif()

add_test(NAME sim.schedules.planted-race
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/planted_race.sh ${racy_scenario} ${sim_command} -- ${racy_command})
list(APPEND sim_test_names sim.schedules.planted-race)

# The deeper race, which needs three preemptions: deep_race.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/deep_race.cmake)
