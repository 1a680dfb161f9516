# The agent's tests start the real program, and it needs its popup module.
file(GLOB alertagent_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
foreach(source IN LISTS alertagent_tests)
    get_filename_component(name ${source} NAME_WE)
    if(TARGET ${name} AND TARGET dawnpost)
        add_dependencies(${name} dawnpost dawnpost_popup)
    endif()
endforeach()

# The popup's taskbar hint is read back from the X server when the window test
# runs on one (QT_QPA_PLATFORM=xcb).
if(TARGET tst_frmstartup AND TARGET PkgConfig::TOLVANE_ALERT_XCB)
    target_link_libraries(tst_frmstartup PRIVATE PkgConfig::TOLVANE_ALERT_XCB)
    target_compile_definitions(tst_frmstartup PRIVATE TOLVANE_HAVE_XCB)
endif()
