# One poll of the follow view on 1,000,000- and 10,000,000-occurrence SQLite logs, against the
# same statements through SQLite's C API.
add_executable(tail_bench ${CMAKE_CURRENT_LIST_DIR}/tail_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/BigLogs.h
                          ${CMAKE_CURRENT_LIST_DIR}/RatioReporter.h)
target_link_libraries(tail_bench PRIVATE sentinela_follow sentinela_logtables SQLite::SQLite3 Qt6::Sql
                                         benchmark::benchmark)
target_include_directories(tail_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(tail_bench PRIVATE SENTINELA_BENCH_CACHE="${CMAKE_BINARY_DIR}/bench-cache")
