# The window's sync runs in the window: its suites link the main window too.
if(TARGET tst_syncwindow)
    target_link_libraries(tst_syncwindow PRIVATE tolvane_mainwindow)
endif()
