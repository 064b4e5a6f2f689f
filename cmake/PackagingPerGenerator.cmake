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
# overrides, and the tarball those of the tarball component, the LGPL's text.
set(component_of_DEB debian)
set(component_of_TGZ tarball)
if(DEFINED component_of_${CPACK_GENERATOR})
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_directory)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS
       "${build_directory};${CPACK_PACKAGE_NAME};${component_of_${CPACK_GENERATOR}};/")
endif()
