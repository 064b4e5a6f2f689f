# Run by CPack once the files to pack are staged: gives each of them, and
# each folder, the time SOURCE_DATE_EPOCH names (see PackagingPerGenerator).
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
find_program(TOUCH_PROGRAM touch REQUIRED)
execute_process(COMMAND ${TOUCH_PROGRAM} -h -d @$ENV{SOURCE_DATE_EPOCH} ${staged}
                        ${CPACK_TEMPORARY_DIRECTORY} COMMAND_ERROR_IS_FATAL ANY)
