# The agent's tests start the real program, and it needs its popup module.
get_property(alertagent_tests DIRECTORY PROPERTY tolvane_tests_alertagent)
foreach(name IN LISTS alertagent_tests)
    add_dependencies(${name} dawnpost dawnpost_popup)
endforeach()

# The popup's taskbar hint is read back from the X server when the window test
# runs on one (QT_QPA_PLATFORM=xcb).
if(TARGET PkgConfig::TOLVANE_ALERT_XCB)
    target_link_libraries(tst_frmstartup PRIVATE PkgConfig::TOLVANE_ALERT_XCB)
    target_compile_definitions(tst_frmstartup PRIVATE TOLVANE_HAVE_XCB)
endif()

# The captions test reads the shipped translations where the build keeps
# them beside bin/, and the template they are checked against.
if(TARGET tst_captions AND TARGET tolvane_translations)
    add_dependencies(tst_captions tolvane_translations)
    # The sync's dialog too, which the window loads from its module.
    target_link_libraries(tst_captions PRIVATE tolvane_syncwindow)
    target_compile_definitions(tst_captions PRIVATE TOLVANE_TEMPLATE="${PROJECT_SOURCE_DIR}/translations/tolvane.ts")
    # The windows' captions once more on a desktop without the design face,
    # in the face that stands in for it.
    add_test(NAME tst_captions_without_design_face COMMAND tst_captions windows
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/work/tst_captions)
    set_tests_properties(tst_captions_without_design_face PROPERTIES
        LABELS alertagent
        TIMEOUT ${tolvane_test_timeout}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=en_US.UTF-8;LC_ALL=;TZ=UTC;FONTCONFIG_FILE=${CMAKE_CURRENT_SOURCE_DIR}/data/fonts-without-design-face.conf")
endif()

# The reminder's texts count in English's plural forms, and the page speaks
# the languages, from their translations.
if(TARGET tolvane_translations)
    add_dependencies(tst_reminders tolvane_translations)
    add_dependencies(tst_alertreport tolvane_translations)
endif()
