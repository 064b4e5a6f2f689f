# Read by CPack for each generator.

# Every time in a package is the release's: SOURCE_DATE_EPOCH where it is
# set, as Debian's builders set it, and otherwise the time kept with the
# version, so that two builds of the same sources pack the same bytes. The
# Debian generator reads the variable itself; the files' times are set
# before packing.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_PERMITTIVITY_RELEASE_TIME})
endif()
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackagedFileTimes.cmake)

# The Debian package also gets the files of the debian component, Lintian's
# overrides.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_directory)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${build_directory};${CPACK_PACKAGE_NAME};debian;/")
endif()
