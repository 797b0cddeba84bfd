# The application-server client: what a large or hostile answer costs (peak memory, time).
# A plain program, one case per run (see docs/appserver.md).
if(TARGET sentinela_appserver)
  add_executable(appserver_memory ${CMAKE_CURRENT_LIST_DIR}/appserver_memory.cpp)
  target_link_libraries(appserver_memory PRIVATE sentinela_appserver Qt6::Core)
endif()
