# The same steps against real servers (Radicale, Xandikos), run by
# scripts/ci.d/66-caldav.sh with the servers it starts, not by CTest.
add_executable(caldav_conformance caldav/conformance.cpp)
target_link_libraries(caldav_conformance PRIVATE tolvane_caldav tolvane_testsupport tolvane_common Qt6::Test)
target_compile_definitions(caldav_conformance PRIVATE TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
# Puts a password in the secret service, for the stage's run of tolvane --sync.
add_executable(caldav_storesecret caldav/storesecret.cpp)
target_link_libraries(caldav_storesecret PRIVATE tolvane_caldav tolvane_common)
