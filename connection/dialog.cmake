# The connection dialog TfrmConfigConexao: edits the current data module's connection.
add_library(sentinela_dialog STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ConfigConexao.cpp ${CMAKE_CURRENT_LIST_DIR}/ConfigConexao.h)
target_include_directories(sentinela_dialog PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sentinela_dialog PUBLIC Qt6::Widgets sentinela_connection sentinela_monitor_data sentinela_controls)
