# Compresses INPUT to OUTPUT with GZIP at its best, keeping no name or time stamp in the
# header, so the same input always gives the same bytes.
get_filename_component(directory ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${directory})
execute_process(COMMAND ${GZIP} -9 -n -c ${INPUT} OUTPUT_FILE ${OUTPUT}.tmp RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE ${OUTPUT}.tmp)
    message(FATAL_ERROR "${INPUT}: gzip failed (${result})")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
