# The SQL/XML viewer TfrmViewText: reads through the current data module's sdsAux.
add_library(sentinela_viewer STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ViewText.cpp ${CMAKE_CURRENT_LIST_DIR}/ViewText.h)
target_include_directories(sentinela_viewer PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sentinela_viewer PUBLIC Qt6::Widgets Qt6::Xml sentinela_monitor_data sentinela_platform sentinela_controls)
