# The program tests start the real programs.
if(TARGET tst_programs AND TARGET tolvane AND TARGET dawnpost)
    add_dependencies(tst_programs tolvane dawnpost)
endif()
