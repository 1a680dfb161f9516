# Debian package of both programs: `cpack -G DEB` in a build directory.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "The Tolvane authors")
set(CPACK_PACKAGE_VERSION "${TOLVANE_PACKAGE_VERSION}")
# The Debian revision is that of the changelog's newest entry, which must be
# for the project's version: a new version needs its entry written first.
file(STRINGS ${PROJECT_SOURCE_DIR}/data/changelog.Debian tolvane_changelog_top LIMIT_COUNT 1)
if(NOT tolvane_changelog_top MATCHES "^tolvane \\(([^ -]+)-([0-9A-Za-z.+~]+)\\) ")
    message(FATAL_ERROR "data/changelog.Debian: no 'tolvane (VERSION-REVISION)' on the first line")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL TOLVANE_PACKAGE_VERSION)
    message(FATAL_ERROR "data/changelog.Debian: the newest entry is for ${CMAKE_MATCH_1}, "
                        "the project is ${TOLVANE_PACKAGE_VERSION}; add an entry for it")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE "${CMAKE_MATCH_2}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-user deadline tracker with a logon popup")
# Body of the package description, one line of the control file each.
set(CPACK_PACKAGE_DESCRIPTION [=[
Tolvane keeps a list of tasks, each with a title, whom it is for, a due
date and a description, and colours them by alert rules as their
deadlines come near.

Its companion dawnpost runs when the user logs on and shows the tasks
that the rules mark in a popup window; it stays silent when nothing is
due. All data is kept in tasks.txt in the home directory.]=])
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/data/copyright")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# A plain strip, as CPack and `cmake --install --strip` run it, leaves the
# compiler's .comment; strip it and .note the way Debian's own tools do, from
# every ELF file installed so far (this comes after all install rules).
install(CODE "set(_tolvane_strip \"${CMAKE_STRIP}\")")
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP AND _tolvane_strip)
        foreach(_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
            # The manifest leaves out DESTDIR.
            set(_file "$ENV{DESTDIR}${_file}")
            if(IS_SYMLINK "${_file}" OR NOT EXISTS "${_file}")
                continue()
            endif()
            file(READ "${_file}" _magic LIMIT 4 HEX)
            if(_magic STREQUAL "7f454c46")
                execute_process(COMMAND "${_tolvane_strip}" --remove-section=.comment --remove-section=.note "${_file}"
                                RESULT_VARIABLE _status)
                if(NOT _status EQUAL 0)
                    message(FATAL_ERROR "cannot strip ${_file}")
                endif()
            endif()
        endforeach()
    endif()
]])

set(TOLVANE_MAINTAINER "The Tolvane authors <authors@tolvane.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOLVANE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The libraries come from dpkg-shlibdeps when it is there. The platform plugin
# is loaded at run time, so no tool sees it; without it no window can open.
find_program(TOLVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TOLVANE_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    # The last four for the modules: the reminder's notification and the sync.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4), libstdc++6, libc6, qt6-qpa-plugins, "
        "libqt6dbus6 (>= 6.4), libqt6network6 (>= 6.4), libqt6keychain1, libical3")
endif()

# The dialogs were laid out for a narrow face and their captions measured
# in it; without one of its metric twins they are cut, so it is a
# dependency, not a recommendation that an install may leave out.
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", fonts-liberation")
# Qt's own texts (its dialogs, menus and shortcut names) in the languages
# the windows speak.
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-translations-l10n")

# Files under /etc are the administrator's: dpkg keeps their changes.
if(TARGET dawnpost)
    set(tolvane_conffiles ${CMAKE_BINARY_DIR}/debian-control/conffiles)
    file(WRITE ${tolvane_conffiles} "/etc/xdg/autostart/org.tolvane.Dawnpost.desktop\n")
    # The reminder's user units reach the user managers through these.
    set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${tolvane_conffiles}
        ${PROJECT_SOURCE_DIR}/data/debian/postinst
        ${PROJECT_SOURCE_DIR}/data/debian/prerm
        ${PROJECT_SOURCE_DIR}/data/debian/postrm)
endif()

include(CPack)
