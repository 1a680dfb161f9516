# The window's sync runs in the window: its suites link the main window too.
if(TARGET tst_syncwindow)
    target_link_libraries(tst_syncwindow PRIVATE tolvane_mainwindow)
endif()

# The dialog against a real Radicale, run by scripts/ci.d/66-caldav.sh with
# the servers it starts, not by CTest.
add_executable(syncwindow_dialog syncwindow/dialog.cpp)
target_link_libraries(syncwindow_dialog PRIVATE tolvane_syncwindow tolvane_testsupport tolvane_common Qt6::Test)
