# bdaext_modules_beside(TARGET [STANDIN]): copies the shipping BdaExtOrlisk.dll (never relinked) into
# the folder of the Windows program TARGET, and with STANDIN the stand-in ksproxy.ax (fakes/ksproxy/)
# too, again whenever they are rebuilt.
function(bdaext_modules_beside target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "STANDIN" "" "")
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  set(outputs ${folder}/${BDAEXT_PLUGIN_FILE_NAME})
  set(copies COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:BdaExtOrlisk> ${folder}/${BDAEXT_PLUGIN_FILE_NAME})
  set(sources BdaExtOrlisk)
  if(arg_STANDIN)
    list(APPEND outputs ${folder}/ksproxy.ax)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ksproxy_standin> ${folder}/ksproxy.ax)
    list(APPEND sources ksproxy_standin)
  endif()
  add_custom_command(OUTPUT ${outputs} ${copies} DEPENDS ${sources}
                     COMMENT "The shipping ${BDAEXT_PLUGIN_FILE_NAME} beside ${target}")
  add_custom_target(${target}_modules ALL DEPENDS ${outputs})
  add_dependencies(${target} ${target}_modules)
endfunction()
