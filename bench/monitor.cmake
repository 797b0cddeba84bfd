# BuscaLogDia against the raw statement through SQLite's C API.
add_executable(monitor_bench ${CMAKE_CURRENT_LIST_DIR}/monitor_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/RatioReporter.h ${CMAKE_CURRENT_LIST_DIR}/BenchSqlite.h)
target_link_libraries(monitor_bench PRIVATE sentinela_monitor_data sentinela_logtables SQLite::SQLite3 Qt6::Sql Qt6::Widgets
                                            benchmark::benchmark)
target_include_directories(monitor_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
