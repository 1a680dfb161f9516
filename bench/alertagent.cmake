# The baselines the agent's start-up is measured against.
foreach(baseline bare_application bare_window bare_text_window bare_browser)
    add_executable(bench_alertagent_${baseline} ${CMAKE_CURRENT_SOURCE_DIR}/alertagent/${baseline}.cpp)
    target_link_libraries(bench_alertagent_${baseline} PRIVATE Qt6::Widgets tolvane_common)
endforeach()
add_executable(bench_alertagent_core_reader ${CMAKE_CURRENT_SOURCE_DIR}/alertagent/core_reader.cpp)
target_link_libraries(bench_alertagent_core_reader PRIVATE Qt6::Core tolvane_common)

add_dependencies(bench_alertagent dawnpost dawnpost_popup
    bench_alertagent_bare_application bench_alertagent_bare_window bench_alertagent_bare_text_window
    bench_alertagent_bare_browser
    bench_alertagent_core_reader)
