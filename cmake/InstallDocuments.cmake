# Run by `cmake --install` (and so by CPack): the manual page, filled in with the folder the program is installed
# to under this install's prefix, and the changelog, both compressed as Debian wants them.

set(HOSTRUNE_PROGRAM_DIR "${CMAKE_INSTALL_PREFIX}/${HOSTRUNE_PROGRAM_SUBDIR}")
set(staging "${HOSTRUNE_DIST_BINARY_DIR}/install")
file(MAKE_DIRECTORY "${staging}")
configure_file("${HOSTRUNE_DIST_DIR}/hostrune.1.in" "${staging}/hostrune.1" @ONLY)
file(COPY_FILE "${HOSTRUNE_DIST_DIR}/changelog" "${staging}/changelog")

find_program(HOSTRUNE_GZIP gzip REQUIRED)
foreach(name hostrune.1 changelog)
    file(REMOVE "${staging}/${name}.gz")
    # -n leaves out the name and time, so the same text always gives the same bytes.
    execute_process(COMMAND "${HOSTRUNE_GZIP}" -9 -n "${staging}/${name}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip ${staging}/${name} failed")
    endif()
endforeach()

set(readable PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL "${staging}/hostrune.1.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${HOSTRUNE_MAN_SUBDIR}" ${readable})
file(INSTALL "${staging}/changelog.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${HOSTRUNE_DOC_SUBDIR}" ${readable})
