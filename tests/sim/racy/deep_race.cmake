# A plug-in with a deeper planted race, for --schedules all: its worker cleans up after itself. As it
# switches the receiver on it takes charge of its own thread handle (the instance's, which Open stores
# once CreateThread has returned), unless destruction has already set the stop event; and as it leaves
# its loop it closes that handle, so that destruction, finding no handle (`if (m_hThread)`), has no
# thread to wait for. The fault: it closes the handle before its last request, the receiver's
# switch-off, which then reaches the driver after BdaExt_DestroyInstance has returned.
#
# Where the host destroys the instance as soon as it has it (destroy-at-once.json), only one kind of
# order shows it, and it takes three preemptions at the right points:
#   1. the host, between Open's return (the handle stored) and destruction's SetEvent: the worker must
#      start there; one that starts earlier finds no handle, one that starts later sees the stop event
#      set, and neither takes charge. The worker then switches the receiver on and waits for its next
#      poll, handing the turn back without a preemption;
#   2. the host at its SetEvent, which wakes the worker: the worker closes its handle before destruction
#      looks at it (else destruction waits for the worker, as it should);
#   3. the worker between closing its handle and its request: destruction returns in between.
# So --schedules all --preemptions 2 passes every order and --preemptions 3 fails. The sampler of
# --schedules N gets the first ordering from the worker's random priority (it runs as soon as it is
# runnable when its priority is the higher) and needs its two change points at the other two: about
# 1 / (n k^2) of its runs, n = 2 threads, k the run's scheduling points; the scenario's filter has a
# dozen pins before the tuner's, which the plug-in's detection asks in turn, so that k is 146 and
# 1,000 seeds miss it (measured: 32 of seeds 1 to 400,000 find it, the first seed 7,400). The order
# found is 134:2,140:2,142:1: the host's wait for its action at time 0, its SetEvent, the worker's
# CloseHandle. Where the host destroys the instance later, the worker has started long before, took
# charge, and two preemptions show it, as with the first planted race.
#
# The two threads tell each other through a member (the handle), which no footprint names: the
# explorer tells the steps apart because the same steps also touch the stop event and the handle
# table. A race through plain memory alone is ThreadSanitizer's to find.
#
# Made like the first racy plug-in (racy.cmake): a copy of the worker's source with the replacements
# made at build time; the shipping sources hold no switch for it, and it never ships. After its last
# request the worker touches the freed instance no more (it reads the property set's pointer before
# closing the handle, and does not clear its frame pointer), so that every build ends in the same
# finding rather than in whatever a read of freed memory does.
function(deep_race_core)
  get_target_property(racy_core_sources bdaext_core SOURCES)
  set(racy_folder ${CMAKE_CURRENT_BINARY_DIR}/deep-race)
  racy_copy(remote/remote_worker.cpp
            "BYTE control = kRemoteReceptionStart"
            "const bool ownsHandle = WaitForSingleObject(m_hStopEvent.get(), 0) != WAIT_OBJECT_0 && m_hThread$<SEMICOLON> BYTE control = kRemoteReceptionStart"
            "StopRemoteReception(set)"
            "IKsPropertySet* const pins = m_pPropertySet.get()$<SEMICOLON> BYTE off = kRemoteReceptionStop$<SEMICOLON> if (ownsHandle) m_hThread.Close()$<SEMICOLON> pins->Set(set, TUNEREXT_REMOTE_CONTROL, &off, 1, &off, 1)"
            "self->m_pWorkerFrame = nullptr" "(void)self")
  add_library(bdaext_core_deep_race STATIC ${racy_core_sources})
  target_include_directories(bdaext_core_deep_race PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(bdaext_core_deep_race PUBLIC bdaext_platform)
  target_compile_options(bdaext_core_deep_race PRIVATE ${racy_core_options})
  if(NOT BDAEXT_WINDOWS)
    set_target_properties(bdaext_core_deep_race PROPERTIES POSITION_INDEPENDENT_CODE ON)
    add_executable(bdaext-sim-deep-race ${CMAKE_SOURCE_DIR}/tools/sim/main.cpp ${CMAKE_SOURCE_DIR}/tools/sim/options.cpp
                   ${CMAKE_SOURCE_DIR}/tools/sim/plugin_native.cpp)
    target_link_libraries(bdaext-sim-deep-race PRIVATE bdaext_run bdaext_tools_timeline bdaext_core_deep_race)
    set_target_properties(bdaext-sim-deep-race PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${racy_folder})
    set(deep_command sh ${sim_tests_dir}/bounded.sh $<TARGET_FILE:bdaext-sim-deep-race> PARENT_SCOPE)
  else()
    bdaext_plugin_dll(bdaext_deep_race_plugin CORE bdaext_core_deep_race OUTPUT_NAME racy-deep FOLDER ${racy_folder})
    set(deep_command ${sim_command} --dll $<TARGET_FILE:bdaext_deep_race_plugin> PARENT_SCOPE)
  endif()
endfunction()
deep_race_core()

add_test(NAME sim.schedules.deep-race
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/deep_race.sh ${CMAKE_CURRENT_LIST_DIR}/destroy-at-once.json
                 ${sim_command} -- ${deep_command})
list(APPEND sim_test_names sim.schedules.deep-race)
