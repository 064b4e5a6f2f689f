# The two header-only libraries the number texts are made with, the same code
# on every target: Debian's libfmt-dev (printf's %.Ng exactly, and the
# shortest digits by Dragonbox) and libfast-float-dev (decimals read with
# correct rounding, whatever the target's strtod does). They are found among
# the build machine's headers, but a cross compiler must not see the rest of
# /usr/include (glibc's headers would shadow its own C library's): their two
# folders alone are copied into a folder of the build tree.
set(PERMITTIVITY_NUMBER_TEXT_INCLUDE_DIR ${PROJECT_BINARY_DIR}/number-text-libraries)

function(permittivity_copy_header_library folder header package)
  find_path(PERMITTIVITY_${folder}_DIR ${folder}/${header} NO_CMAKE_FIND_ROOT_PATH
            PATHS /usr/include)
  if(NOT PERMITTIVITY_${folder}_DIR)
    message(FATAL_ERROR "The number texts need ${folder}/${header}: install Debian's ${package}")
  endif()
  file(COPY ${PERMITTIVITY_${folder}_DIR}/${folder} DESTINATION ${PERMITTIVITY_NUMBER_TEXT_INCLUDE_DIR})
endfunction()
permittivity_copy_header_library(fmt format.h libfmt-dev)
permittivity_copy_header_library(fast_float fast_float.h libfast-float-dev)

add_library(permittivity_number_text_libraries INTERFACE)
target_include_directories(permittivity_number_text_libraries SYSTEM
                           INTERFACE ${PERMITTIVITY_NUMBER_TEXT_INCLUDE_DIR})
target_compile_definitions(permittivity_number_text_libraries INTERFACE FMT_HEADER_ONLY)
