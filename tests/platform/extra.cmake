# The messages are read in the shipped languages, where the build keeps them.
if(TARGET tolvane_translations)
    add_dependencies(tst_messages tolvane_translations)
endif()
