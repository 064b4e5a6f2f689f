# `cpack` in a build tree: a zip of permittivity.exe and the README for
# Windows, a .tar.gz of the same for Linux.
install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION .)

set(CPACK_PACKAGE_NAME permittivity)
set(CPACK_PACKAGE_VENDOR "permittivity developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86)
else()
  set(CPACK_GENERATOR TGZ)
endif()
include(CPack)
