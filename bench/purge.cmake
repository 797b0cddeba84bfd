# Purging half of a 10,000,000-occurrence SQLite log, against the same deletes through SQLite's C API.
add_executable(purge_bench ${CMAKE_CURRENT_LIST_DIR}/purge_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/BigLogs.h
                           ${CMAKE_CURRENT_LIST_DIR}/RatioReporter.h)
target_link_libraries(purge_bench PRIVATE sentinela_retention sentinela_logtables SQLite::SQLite3 Qt6::Sql
                                          benchmark::benchmark)
target_include_directories(purge_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(purge_bench PRIVATE SENTINELA_BENCH_CACHE="${CMAKE_BINARY_DIR}/bench-cache")
