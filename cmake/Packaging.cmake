# Installation and `cpack` in a build tree. On Linux: bin/permittivity, its
# manual page and its README where GNUInstallDirs puts them, packed as a
# .tar.gz and as a Debian package. On Windows: permittivity.exe and a short
# readme for Windows users at the root of a zip. The page, permittivity.html,
# goes beside them where it was built (`cmake --workflow --preset web`):
# share/permittivity/ on Linux, the zip's root on Windows.

set(PERMITTIVITY_PAGE ${PROJECT_SOURCE_DIR}/build/web/web/permittivity.html
    CACHE FILEPATH "The page, as the web preset builds it, installed where it exists")

set(CPACK_PACKAGE_NAME permittivity)
set(CPACK_PACKAGE_VENDOR "permittivity developers")
set(CPACK_PACKAGE_CONTACT "permittivity developers <permittivity@example.org>")

if(WIN32)
  install(TARGETS permittivity RUNTIME DESTINATION .)
  set(WINDOWS_README_TITLE "permittivity ${PROJECT_VERSION}")
  string(LENGTH "${WINDOWS_README_TITLE}" title_length)
  string(REPEAT "=" ${title_length} WINDOWS_README_UNDERLINE)
  configure_file(${PROJECT_SOURCE_DIR}/doc/README-Windows.txt.in
                 ${PROJECT_BINARY_DIR}/README-Windows.txt NEWLINE_STYLE CRLF @ONLY)
  # The program's licence and those of the libraries built into it, one text
  # with Windows line ends.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE program_licence)
  file(READ ${PROJECT_SOURCE_DIR}/doc/libraries-licences.txt libraries_licences)
  file(WRITE ${PROJECT_BINARY_DIR}/LICENSE-unix.txt "${program_licence}\n${libraries_licences}")
  configure_file(${PROJECT_BINARY_DIR}/LICENSE-unix.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
                 NEWLINE_STYLE CRLF @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/README-Windows.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
          DESTINATION .)
  install(FILES ${PERMITTIVITY_PAGE} DESTINATION . OPTIONAL)
else()
  install(TARGETS permittivity RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Debian wants the manual page and the changelog compressed, without a time
  # stamp in the gzip header.
  configure_file(${PROJECT_SOURCE_DIR}/doc/permittivity.1.in ${PROJECT_BINARY_DIR}/permittivity.1
                 @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/doc/changelog ${PROJECT_BINARY_DIR}/changelog COPYONLY)
  find_program(GZIP_PROGRAM gzip REQUIRED)
  foreach(text permittivity.1 changelog)
    add_custom_command(
      OUTPUT ${PROJECT_BINARY_DIR}/${text}.gz
      COMMAND ${GZIP_PROGRAM} -9 -n -f -k ${PROJECT_BINARY_DIR}/${text}
      DEPENDS ${PROJECT_BINARY_DIR}/${text})
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS ${PROJECT_BINARY_DIR}/permittivity.1.gz
                                                ${PROJECT_BINARY_DIR}/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/permittivity.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PERMITTIVITY_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/permittivity OPTIONAL)
  # The GNU C Library linked into the program comes with what relinking it
  # needs; the copyright file names the library's source and the address to
  # ask for it.
  include(RelinkKit)
  configure_file(${PROJECT_SOURCE_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/copyright @ONLY)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/copyright
                ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  if(PERMITTIVITY_LINKED_STATICALLY)
    # The LGPL asks for its text with each copy of the combined work: a
    # Debian system has it in common-licenses (the copyright file points
    # there), the tarball, for any system, carries it in a component of its
    # own.
    set(lgpl_text /usr/share/common-licenses/LGPL-2.1)
    if(NOT EXISTS ${lgpl_text})
      message(FATAL_ERROR "${lgpl_text} (Debian's base-files) is needed for the tarball")
    endif()
    install(FILES ${lgpl_text} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tarball
            EXCLUDE_FROM_ALL)
    # Lintian's overrides belong to the Debian package alone: a component of
    # their own, left out of a plain install and of the other packages.
    install(FILES ${PROJECT_SOURCE_DIR}/doc/lintian/permittivity
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
            COMPONENT debian EXCLUDE_FROM_ALL)
  endif()
endif()

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
# The binary is stripped when linked; stripping it again would write the
# time of packing into the Windows executable's header.
set(CPACK_STRIP_FILES OFF)
include(ReleaseTime)
permittivity_release_time(CPACK_PERMITTIVITY_RELEASE_TIME)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
         "Reads the complex dielectric permittivity eps' - i*eps'' of a material at\n"
         "0 % relative humidity and writes a table of the permittivity corrected for\n"
         "0 to 100 % humidity by two fixed cubics, with the complex refractive index\n"
         "(the principal square root) for each row, each number correctly rounded.")
  # Linked statically, the program needs no other package; relinking it
  # needs a compiler with the static libraries. Otherwise dpkg-shlibdeps
  # names the libraries it needs, where it knows the target's.
  if(PERMITTIVITY_LINKED_STATICALLY)
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "g++")
  elseif(CMAKE_CROSSCOMPILING)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
  if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  endif()
endif()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackagingPerGenerator.cmake)
include(CPack)
