# The version the program reports, and what `cmake --install` puts where on Linux: the program and its bridge in
# libexec/hostrune (the program finds the bridge beside itself), a link in bin, the menu entry, the icon in the
# hicolor theme, the AppStream metadata, the manual page and the package's documents.

target_compile_definitions(hostrune PRIVATE HOSTRUNE_VERSION="${PROJECT_VERSION}")

if(NOT (UNIX AND NOT APPLE))
    return()
endif()

include(GNUInstallDirs)
set(HOSTRUNE_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)
set(HOSTRUNE_DIST_BINARY_DIR ${PROJECT_BINARY_DIR}/dist)
set(HOSTRUNE_APPSTREAM_ID org.hostrune.hostrune)
set(HOSTRUNE_PROGRAM_SUBDIR ${CMAKE_INSTALL_LIBEXECDIR}/hostrune)
# Debian looks for a package's documents under its own name.
set(HOSTRUNE_DOC_SUBDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/hostrune)

# The changelog's newest entry names the version and its date; the metadata and the manual page take the date
# from there, so a new version needs exactly one new entry.
file(STRINGS ${HOSTRUNE_DIST_DIR}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^hostrune \\(([^)]+)\\)" OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "dist/changelog begins with \"${changelog_head}\": add an entry for version ${PROJECT_VERSION}")
endif()
file(STRINGS ${HOSTRUNE_DIST_DIR}/changelog changelog_trailers REGEX "^ -- ")
list(GET changelog_trailers 0 changelog_trailer)
if(NOT changelog_trailer MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "dist/changelog: no date in \"${changelog_trailer}\"")
endif()
set(release_day ${CMAKE_MATCH_1})
set(release_year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} release_month)
math(EXPR release_month "${release_month} + 1")
if(release_month LESS 10)
    set(release_month 0${release_month})
endif()
if(release_day LESS 10)
    set(release_day 0${release_day})
endif()
set(HOSTRUNE_RELEASE_DATE ${release_year}-${release_month}-${release_day})

configure_file(${HOSTRUNE_DIST_DIR}/hostrune.metainfo.xml.in
               ${HOSTRUNE_DIST_BINARY_DIR}/${HOSTRUNE_APPSTREAM_ID}.metainfo.xml @ONLY)

# The icon's sizes for the hicolor theme, drawn from the one SVG at build time.
set(HOSTRUNE_ICON_SIZES 16 22 24 32 48 64 128 256)
find_program(HOSTRUNE_RSVG_CONVERT rsvg-convert)
if(HOSTRUNE_RSVG_CONVERT)
    set(icon_files "")
    foreach(size IN LISTS HOSTRUNE_ICON_SIZES)
        set(png ${HOSTRUNE_DIST_BINARY_DIR}/icons/${size}x${size}/hostrune.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${HOSTRUNE_DIST_BINARY_DIR}/icons/${size}x${size}
            COMMAND ${HOSTRUNE_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${HOSTRUNE_DIST_DIR}/hostrune.svg
            DEPENDS ${HOSTRUNE_DIST_DIR}/hostrune.svg
            VERBATIM)
        list(APPEND icon_files ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(hostrune_icons ALL DEPENDS ${icon_files})
else()
    message(WARNING "rsvg-convert (Debian package librsvg2-bin; bash scripts/setup.sh installs it) is missing: "
                    "the install has the scalable icon only")
endif()

install(TARGETS hostrune hostrune-rdp-bridge RUNTIME DESTINATION ${HOSTRUNE_PROGRAM_SUBDIR})
# The command is a relative link, so the program still finds its bridge and the folder it calls its own.
file(RELATIVE_PATH link_target /${CMAKE_INSTALL_BINDIR} /${HOSTRUNE_PROGRAM_SUBDIR}/hostrune)
file(CREATE_LINK ${link_target} ${HOSTRUNE_DIST_BINARY_DIR}/hostrune SYMBOLIC)
install(FILES ${HOSTRUNE_DIST_BINARY_DIR}/hostrune DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${HOSTRUNE_DIST_DIR}/hostrune.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${HOSTRUNE_DIST_DIR}/hostrune.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${HOSTRUNE_DIST_BINARY_DIR}/${HOSTRUNE_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${HOSTRUNE_DIST_DIR}/copyright DESTINATION ${HOSTRUNE_DOC_SUBDIR})

# The manual page names the program's folder, which is known only once the prefix of this install is; it and the
# changelog are compressed the way Debian wants (gzip -9, no name or time inside).
install(CODE "
    set(HOSTRUNE_DIST_DIR \"${HOSTRUNE_DIST_DIR}\")
    set(HOSTRUNE_DIST_BINARY_DIR \"${HOSTRUNE_DIST_BINARY_DIR}\")
    set(HOSTRUNE_PROGRAM_SUBDIR \"${HOSTRUNE_PROGRAM_SUBDIR}\")
    set(HOSTRUNE_MAN_SUBDIR \"${CMAKE_INSTALL_MANDIR}/man1\")
    set(HOSTRUNE_DOC_SUBDIR \"${HOSTRUNE_DOC_SUBDIR}\")
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    set(HOSTRUNE_RELEASE_DATE \"${HOSTRUNE_RELEASE_DATE}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/InstallDocuments.cmake\")
")
