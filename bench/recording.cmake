add_executable(recording_bench ${CMAKE_CURRENT_LIST_DIR}/recording_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/RatioReporter.h)
target_link_libraries(recording_bench PRIVATE Sentinela sentinela_logtables Qt6::Sql benchmark::benchmark)
target_include_directories(recording_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
