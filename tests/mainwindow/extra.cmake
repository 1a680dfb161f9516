# The translation test loads a small German translation, compiled from
# tests/data into a directory of its own.
if(TARGET tst_translations)
    set(tolvane_test_ts ${CMAKE_CURRENT_SOURCE_DIR}/data/tolvane_de.ts)
    set(tolvane_test_qm_dir ${CMAKE_CURRENT_BINARY_DIR}/translations-de)
    set_source_files_properties(${tolvane_test_ts} PROPERTIES OUTPUT_LOCATION ${tolvane_test_qm_dir})
    qt_add_lrelease(tst_translations TS_FILES ${tolvane_test_ts} OPTIONS -silent NO_GLOBAL_TARGET)
    target_compile_definitions(tst_translations PRIVATE TEST_TRANSLATIONS_DIR="${tolvane_test_qm_dir}")
endif()

# The window loads the sync's module from beside the program, as installed.
if(TARGET tst_syncmodule)
    add_dependencies(tst_syncmodule tolvane_syncwindow_module)
endif()
