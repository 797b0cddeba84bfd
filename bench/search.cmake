# The search of older runs: 100,000 rows from the statement into the grid, against the same
# statement read through SqlDataSet, and the memory the result keeps per row.
if(TARGET sentinela_search)
  add_executable(search_bench ${CMAKE_CURRENT_LIST_DIR}/search_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/RatioReporter.h ${CMAKE_CURRENT_LIST_DIR}/BenchSqlite.h)
  target_link_libraries(search_bench PRIVATE sentinela_search sentinela_monitor_data sentinela_logtables
                                             SQLite::SQLite3 Qt6::Sql Qt6::Widgets benchmark::benchmark)
  target_include_directories(search_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()
