# The program tests start the real programs.
add_dependencies(tst_programs tolvane dawnpost tolvane_sync dawnpost_notify)
