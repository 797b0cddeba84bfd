# The monitor window TfrmMonitor and the entry point that shows it.
add_library(sentinela_monitor_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/monitor.cpp ${CMAKE_CURRENT_LIST_DIR}/monitor.h
  ${CMAKE_CURRENT_LIST_DIR}/MonitorLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CheckListDropDown.cpp ${CMAKE_CURRENT_LIST_DIR}/CheckListDropDown.h
  ${CMAKE_CURRENT_LIST_DIR}/DataSource.cpp ${CMAKE_CURRENT_LIST_DIR}/DataSource.h
  ${CMAKE_CURRENT_LIST_DIR}/GridColumn.cpp ${CMAKE_CURRENT_LIST_DIR}/GridColumn.h
  ${CMAKE_CURRENT_LIST_DIR}/GridViewModel.cpp ${CMAKE_CURRENT_LIST_DIR}/GridViewModel.h
  ${CMAKE_CURRENT_LIST_DIR}/MonitorFont.h
  ${CMAKE_CURRENT_LIST_DIR}/MonitorEntry.cpp ${CMAKE_CURRENT_LIST_DIR}/MonitorEntry.h)
target_include_directories(sentinela_monitor_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sentinela_monitor_ui
  PUBLIC Qt6::Widgets sentinela_connection sentinela_monitor_data sentinela_dialog sentinela_viewer
         sentinela_controls)
# "Pesquisar em logs anteriores" opens the search window when it is built.
if(TARGET sentinela_search)
  target_link_libraries(sentinela_monitor_ui PUBLIC sentinela_search)
  target_compile_definitions(sentinela_monitor_ui PRIVATE SENTINELA_HAS_SEARCH)
endif()
