# --schedules all in CI: every example explored with at most two preemptions, in both builds (the
# Windows build's under wine), and natively every committed scenario and recording too; each passes
# with the counts of expected/every-order.txt. A day of simulated time is left to the native build
# without sanitizers, where its eighteen orders take seconds.
# A recording's test and counts are named recorded-NAME, beside the example of the same name.
set(every_order_scenarios ${sim_examples})
if(NOT BDAEXT_WINDOWS)
  file(GLOB every_order_recorded ${sim_tests_dir}/recorded/*.json)
  list(APPEND every_order_scenarios ${sim_test_scenarios} ${every_order_recorded})
endif()
set(every_order_tests)
foreach(scenario IN LISTS every_order_scenarios)
  get_filename_component(name ${scenario} NAME_WE)
  if(name STREQUAL "a-day" AND BDAEXT_SANITIZE)
    continue()
  endif()
  get_filename_component(folder ${scenario} DIRECTORY)
  if(folder STREQUAL "${sim_tests_dir}/recorded")
    set(name recorded-${name})
  endif()
  add_test(NAME sim.every-order.${name}
           COMMAND sh ${sim_tests_dir}/every_order.sh ${name} ${scenario} ${sim_tests_dir}/expected/every-order.txt
                   ${sim_command})
  list(APPEND every_order_tests sim.every-order.${name})
endforeach()
list(APPEND sim_test_names ${every_order_tests})
if(TEST sim.every-order.a-day)
  set_property(TEST sim.every-order.a-day APPEND PROPERTY ENVIRONMENT BDAEXT_SIM_BOUND=120)
  set_tests_properties(sim.every-order.a-day PROPERTIES TIMEOUT 300)
endif()

# The planted race of racy.cmake: found with the two preemptions it needs, its order replayed.
add_test(NAME sim.every-order.planted-race
         COMMAND bash ${sim_tests_dir}/racy/every_order_race.sh ${racy_scenario} ${sim_command} -- ${racy_command})
list(APPEND sim_test_names sim.every-order.planted-race)

# With --check every order is compared with the recording: a recording agrees in each, and one altered
# to differ fails in the default order already, with --check's own code and the order named.
add_test(NAME sim.every-order.check-remote-held
         COMMAND sh ${sim_tests_dir}/every_order.sh check-remote-held ${sim_tests_dir}/recorded/remote-held.json
                 ${sim_tests_dir}/expected/every-order.txt ${sim_command} --check)
add_test(NAME sim.every-order.check-differs
         COMMAND sh -c "\"$0\" \"$@\" 2>&1 >/dev/null | tr -d '\\r' | grep -qx 'bdaext-sim: .*/key-changed.json: the order default (0 preemptions, the fewest of any failing order) fails: the replay differs at event 15 .*; replay it with --order default' && { \"$0\" \"$@\" >/dev/null 2>&1; test $? = 4; }"
                 ${sim_command} --check --schedules all ${sim_tests_dir}/altered/key-changed.json)
list(APPEND sim_test_names sim.every-order.check-remote-held sim.every-order.check-differs)
