# Everything a desktop installation carries beyond the programs and their data: manual
# pages, the desktop entry with its icons, the AppStream metadata, bash completion and the
# package documents; then CPack's settings for the Debian package (`cpack -G DEB`).
#
# Every part is required: a missing source fails the configuration, a part that cannot be
# made fails the build, so no package is ever made without one of them.

set(QUIVENAL_RELEASE_DATE 2026-12-20) # the date of the release named by the project version
set(QUIVENAL_APP_ID org.quivenal.quivenal)
set(QUIVENAL_MAINTAINER "QUIVENAL developers <quivenal@lists.quivenal.org>"
    CACHE STRING "The package's maintainer, as a Debian Maintainer field")

set(PACKAGING_SOURCE_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(MAN_SOURCE_DIR ${CMAKE_SOURCE_DIR}/docs/man)
set(PACKAGING_BINARY_DIR ${CMAKE_BINARY_DIR}/packaging)

set(MAN_PAGES quivenal.1 regrid.1 quivenal.dat.5)
set(PACKAGING_SOURCES quivenal.desktop quivenal.metainfo.xml.in quivenal.bash-completion
                      quivenal.svg copyright changelog.in)
foreach(part ${MAN_PAGES})
    list(APPEND REQUIRED_PARTS ${MAN_SOURCE_DIR}/${part})
endforeach()
foreach(part ${PACKAGING_SOURCES})
    list(APPEND REQUIRED_PARTS ${PACKAGING_SOURCE_DIR}/${part})
endforeach()
list(APPEND REQUIRED_PARTS ${QUIVENAL_SOURCE_DATA_DIR}/SOURCES.md
     ${QUIVENAL_SOURCE_DATA_DIR}/OFL-1.1.txt)
foreach(part ${REQUIRED_PARTS})
    if(NOT EXISTS ${part})
        message(FATAL_ERROR "${part}: missing, and the installation needs it")
    endif()
endforeach()

find_program(GZIP_PROGRAM gzip REQUIRED)

# Compressed as Debian keeps them: best compression, no name or time stamp in the header.
function(gzip_file source output)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP_PROGRAM} -DINPUT=${source} -DOUTPUT=${output}
                -P ${CMAKE_SOURCE_DIR}/cmake/gzip_file.cmake
        DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/gzip_file.cmake
        VERBATIM)
endfunction()

# Manual pages.
set(PACKAGING_OUTPUTS)
foreach(page ${MAN_PAGES})
    gzip_file(${MAN_SOURCE_DIR}/${page} ${PACKAGING_BINARY_DIR}/man/${page}.gz)
    list(APPEND PACKAGING_OUTPUTS ${PACKAGING_BINARY_DIR}/man/${page}.gz)
    string(REGEX MATCH "[0-9]$" section ${page})
    install(FILES ${PACKAGING_BINARY_DIR}/man/${page}.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# The changelog and the AppStream metadata name the release of the project version.
execute_process(COMMAND date -u -R -d "${QUIVENAL_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE QUIVENAL_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PACKAGING_SOURCE_DIR}/changelog.in ${PACKAGING_BINARY_DIR}/changelog @ONLY)
gzip_file(${PACKAGING_BINARY_DIR}/changelog ${PACKAGING_BINARY_DIR}/changelog.gz)
list(APPEND PACKAGING_OUTPUTS ${PACKAGING_BINARY_DIR}/changelog.gz)
set(METAINFO_FILE ${PACKAGING_BINARY_DIR}/${QUIVENAL_APP_ID}.metainfo.xml)
configure_file(${PACKAGING_SOURCE_DIR}/quivenal.metainfo.xml.in ${METAINFO_FILE} @ONLY)

# Icons: the drawing, and the PNG sizes made from it.
install(FILES ${QUIVENAL_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${QUIVENAL_ICON_SIZES})
    install(FILES ${ICON_DIR}/hicolor/${size}x${size}/apps/quivenal.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(packaging_parts ALL DEPENDS ${PACKAGING_OUTPUTS})
add_dependencies(packaging_parts icons)

install(FILES ${PACKAGING_SOURCE_DIR}/quivenal.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(program quivenal regrid)
    install(FILES ${PACKAGING_SOURCE_DIR}/quivenal.bash-completion
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()
install(FILES ${PACKAGING_SOURCE_DIR}/copyright ${PACKAGING_BINARY_DIR}/changelog.gz
              ${QUIVENAL_SOURCE_DATA_DIR}/SOURCES.md ${QUIVENAL_SOURCE_DATA_DIR}/OFL-1.1.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quivenal)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUIVENAL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "world clock with the sunlit half of the earth on a map")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "QUIVENAL fills a 640 x 350, 16-colour screen with a map of the world or of"
    "a region, shades the half of the earth the sun lights, marks the point where"
    "the sun stands overhead and shows cities with their local times, with a"
    "legend of the time, the sun's position and sunrise and sunset at a home"
    "place. It runs in a window, or without one to make pictures."
    "REGRID converts its map files of the old colour convention to the current one.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Zones come from the zoneinfo files; pictures open libpng and pixman when the first is
# written, so dpkg-shlibdeps cannot see those needs. The speaker opens the sound library when it first
# sounds; without it the window is silent. The window's dead keys take their accents from the
# compose tables; without them a dead key types nothing.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tzdata, libpng16-16, libpixman-1-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2, libx11-data")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

# Tests of the installation: the pages, the desktop files, the completion and the package.
enable_testing()
set(PACKAGE_TESTS ${CMAKE_SOURCE_DIR}/tests/package)
set(KEYWORD_TABLE ${CMAKE_SOURCE_DIR}/quivenal/keywords.cpp)
add_test(NAME Package.ManPages
         COMMAND ${PACKAGE_TESTS}/man_pages_test.sh ${MAN_SOURCE_DIR} ${CMAKE_BINARY_DIR}
                 ${KEYWORD_TABLE})
add_test(NAME Package.DesktopFiles
         COMMAND ${PACKAGE_TESTS}/desktop_files_test.sh ${PACKAGING_SOURCE_DIR}/quivenal.desktop
                 ${METAINFO_FILE})
add_test(NAME Package.BashCompletion
         COMMAND ${PACKAGE_TESTS}/bash_completion_test.sh
                 ${PACKAGING_SOURCE_DIR}/quivenal.bash-completion ${CMAKE_BINARY_DIR}
                 ${KEYWORD_TABLE})
add_test(NAME Package.Deb COMMAND ${PACKAGE_TESTS}/deb_package_test.sh ${CMAKE_BINARY_DIR}
                                  ${CMAKE_SOURCE_DIR})
# cpack first builds the preinstall target in this build tree: should a source have changed
# since the build, it relinks the programs, and a program being linked is not executable yet.
# So no other test runs alongside it.
set_tests_properties(Package.Deb PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
add_test(NAME Package.MissingPartsFailTheBuild
         COMMAND ${PACKAGE_TESTS}/missing_parts_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
