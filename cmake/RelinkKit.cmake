# The relink kit: what the GNU C Library's licence (LGPL-2.1+, section 6)
# asks of a program linked statically with it, so that its users can link
# the same program with a changed or another build of the library. The
# program's own object files and archives, without the compilers' version
# notes (as the program itself), and a script that links them as the build
# does, installed in lib/permittivity/ where the program is linked
# statically. Linked with the same libraries, the script makes the same
# program byte for byte (tests/relink_kit_test.py).

set(relink_kit_folder ${PROJECT_BINARY_DIR}/relink-kit)
set(relink_kit_destination ${CMAKE_INSTALL_LIBDIR}/permittivity)

# The Debian package of the libc.a that the compiler links, and its source
# package, named in the script and in the copyright file: where to get the
# library's source of the version in the program.
function(permittivity_c_library_source result)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.a
                  OUTPUT_VARIABLE library OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REAL_PATH "${library}" library)
  execute_process(COMMAND dpkg-query --search "${library}" RESULT_VARIABLE unknown
                  OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT unknown AND owner MATCHES "^([^:,]+(:[a-z0-9]+)?): ")
    execute_process(
      COMMAND dpkg-query --show "--showformat=\${source:Package} \${source:Version} \${Package} \${Version}"
              ${CMAKE_MATCH_1}
      OUTPUT_VARIABLE versions OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE " " ";" versions "${versions}")
    list(GET versions 0 source_package)
    list(GET versions 1 source_version)
    list(GET versions 2 binary_package)
    list(GET versions 3 binary_version)
    set(${result}
        "Debian's source package ${source_package} ${source_version} (`apt-get source ${source_package}=${source_version}`), from which the linked ${binary_package} ${binary_version} was built"
        PARENT_SCOPE)
  else()
    set(${result} "the source of the GNU C Library whose libc.a is ${library}" PARENT_SCOPE)
  endif()
endfunction()

permittivity_c_library_source(PERMITTIVITY_C_LIBRARY_SOURCE)
if(NOT PERMITTIVITY_LINKED_STATICALLY)
  return()
endif()

# The files and the script, written where the program is built: the link
# as the build's, the program's link options, its objects in their order,
# then its archives, each library after those that need it.
add_custom_command(
  OUTPUT ${relink_kit_folder}.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${relink_kit_folder}
  COMMAND
    ${CMAKE_COMMAND} -DFOLDER=${relink_kit_folder} -DOBJCOPY=${CMAKE_OBJCOPY}
    -DOBJECTS=$<TARGET_OBJECTS:permittivity>
    "-DARCHIVES=$<TARGET_FILE:permittivity_cli>;$<TARGET_FILE:permittivity_core>"
    -DLINK_OPTIONS=$<TARGET_PROPERTY:permittivity,LINK_OPTIONS>
    -DSCRIPT=${CMAKE_CURRENT_LIST_DIR}/relink.sh.in -DPROJECT_VERSION=${PROJECT_VERSION}
    -DC_LIBRARY_SOURCE=${PERMITTIVITY_C_LIBRARY_SOURCE} -P
    ${CMAKE_CURRENT_LIST_DIR}/RelinkKitFiles.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${relink_kit_folder}.stamp
  DEPENDS permittivity permittivity_cli permittivity_core
          ${CMAKE_CURRENT_LIST_DIR}/RelinkKitFiles.cmake ${CMAKE_CURRENT_LIST_DIR}/relink.sh.in
  VERBATIM)
add_custom_target(relink_kit ALL DEPENDS ${relink_kit_folder}.stamp)

install(DIRECTORY ${relink_kit_folder}/ DESTINATION ${relink_kit_destination}
        USE_SOURCE_PERMISSIONS)
