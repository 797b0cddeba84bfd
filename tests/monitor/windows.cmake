# GUI tests of the monitor's windows: connection dialog, SQL/XML viewer and monitor window.
# Set SENTINELA_SCREENSHOTS to a folder to have the tests save the documentation pictures.
foreach(window configconexao viewtext monitorwindow)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/test_${window}.cpp AND TARGET sentinela_monitor_ui)
    add_executable(test_${window} ${CMAKE_CURRENT_LIST_DIR}/test_${window}.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowsFixture.h)
    target_link_libraries(test_${window} PRIVATE sentinela_monitor_ui sentinela_recording sentinela_testsupport Qt6::Test)
    add_test(NAME monitor.${window} COMMAND test_${window})
    set_tests_properties(monitor.${window} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endforeach()

# Not a test: the live monitor on a real display over a growing log (see monitor-xvfb.sh).
if(TARGET sentinela_monitor_ui)
  add_executable(monitor_ao_vivo ${CMAKE_CURRENT_LIST_DIR}/monitor_ao_vivo.cpp)
  target_link_libraries(monitor_ao_vivo PRIVATE sentinela_monitor_ui sentinela_recording sentinela_logtables)
endif()
