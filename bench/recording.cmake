add_executable(recording_bench ${CMAKE_CURRENT_LIST_DIR}/recording_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/RatioReporter.h)
# The floors: each database's own C API (sqlite3, the Firebird client, libpq).
find_library(RECORDING_BENCH_FBCLIENT NAMES fbclient REQUIRED)
target_link_libraries(recording_bench PRIVATE Sentinela sentinela_logtables sentinela_testsupport Qt6::Sql
  benchmark::benchmark SQLite::SQLite3 PostgreSQL::PostgreSQL ${RECORDING_BENCH_FBCLIENT})
target_include_directories(recording_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
