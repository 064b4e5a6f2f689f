# Writes the relink kit into FOLDER: the program's OBJECTS and ARCHIVES
# without their .comment sections, the compilers' version notes, and the
# script from SCRIPT that links them with LINK_OPTIONS.
file(MAKE_DIRECTORY ${FOLDER})
foreach(file IN LISTS OBJECTS ARCHIVES)
  get_filename_component(name ${file} NAME)
  execute_process(COMMAND ${OBJCOPY} --remove-section=.comment ${file} ${FOLDER}/${name}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()

function(kit_paths result)
  set(paths "")
  foreach(file IN LISTS ARGN)
    get_filename_component(name ${file} NAME)
    string(APPEND paths " \"$kit/${name}\"")
  endforeach()
  set(${result} "${paths}" PARENT_SCOPE)
endfunction()
kit_paths(OBJECT_PATHS ${OBJECTS})
kit_paths(ARCHIVE_PATHS ${ARCHIVES})
list(JOIN LINK_OPTIONS " " LINK_OPTIONS)
configure_file(${SCRIPT} ${FOLDER}/relink @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
