# The application-server client: the server-method transport over HTTP/JSON, the remote-server
# link of client datasets, and the proxy TdmConexaoServerClient.
add_library(sentinela_appserver STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TransporteJson.cpp ${CMAKE_CURRENT_LIST_DIR}/TransporteJson.h
  ${CMAKE_CURRENT_LIST_DIR}/DataPacketReader.cpp ${CMAKE_CURRENT_LIST_DIR}/DataPacketReader.h
  ${CMAKE_CURRENT_LIST_DIR}/HttpResponseParser.cpp ${CMAKE_CURRENT_LIST_DIR}/HttpResponseParser.h
  ${CMAKE_CURRENT_LIST_DIR}/HttpClient.cpp ${CMAKE_CURRENT_LIST_DIR}/HttpClient.h
  ${CMAKE_CURRENT_LIST_DIR}/TransporteDataSnap.cpp ${CMAKE_CURRENT_LIST_DIR}/TransporteDataSnap.h
  ${CMAKE_CURRENT_LIST_DIR}/RemoteServerHttp.cpp ${CMAKE_CURRENT_LIST_DIR}/RemoteServerHttp.h
  ${CMAKE_CURRENT_LIST_DIR}/HostLink.cpp ${CMAKE_CURRENT_LIST_DIR}/HostLink.h
  ${CMAKE_CURRENT_LIST_DIR}/prxBrenta.cpp ${CMAKE_CURRENT_LIST_DIR}/prxBrenta.h)
target_include_directories(sentinela_appserver PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sentinela_appserver PUBLIC sentinela_dbaccess Qt6::Network Qt6::Core)
