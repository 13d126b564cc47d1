# Run by CPack after installing into its staging folder: strips the programs as Debian's own packaging does
# (debugging symbols, and the compiler's notes that nothing at run time reads).
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/libexec/hostrune/*")
if(NOT programs)
    message(FATAL_ERROR "no programs to strip under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
    execute_process(COMMAND "${CPACK_HOSTRUNE_STRIP}" --remove-section=.comment --remove-section=.note
                            --strip-unneeded "${program}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "strip ${program} failed")
    endif()
endforeach()
