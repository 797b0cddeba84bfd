# The library's own connection (TBD), the configuration document and the protected password.
add_library(sentinela_connection STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ONDConexao.cpp ${CMAKE_CURRENT_LIST_DIR}/ONDConexao.h
  ${CMAKE_CURRENT_LIST_DIR}/ONDSchema.cpp ${CMAKE_CURRENT_LIST_DIR}/ONDSchema.h
  ${CMAKE_CURRENT_LIST_DIR}/ProtecaoSenha.cpp ${CMAKE_CURRENT_LIST_DIR}/ProtecaoSenha.h
  ${CMAKE_CURRENT_LIST_DIR}/ConfiguracaoMonitor.cpp ${CMAKE_CURRENT_LIST_DIR}/ConfiguracaoMonitor.h)
target_include_directories(sentinela_connection PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sentinela_connection
  PUBLIC sentinela_dbaccess sentinela_platform Qt6::Core Qt6::Sql Qt6::Xml
  PRIVATE PkgConfig::SODIUM ODBC::ODBC)
if(WIN32)
  target_link_libraries(sentinela_connection PRIVATE crypt32)
endif()
