# Warnings, floating-point rules and linking shared by every target of the
# project, applied per target rather than through global flags.

option(PERMITTIVITY_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
option(PERMITTIVITY_STATIC "Link the program statically where the toolchain allows it" ON)
option(PERMITTIVITY_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

# The warnings of GCC and Clang (and MinGW's GCC), also for the check that
# the core compiles alone (tests/core_alone.py).
set(PERMITTIVITY_WARNING_OPTIONS
    -Wall
    -Wextra
    -Wpedantic
    -Wshadow
    -Wconversion
    -Wsign-conversion
    -Wold-style-cast
    -Wcast-align
    -Wnon-virtual-dtor
    -Woverloaded-virtual
    -Wnull-dereference
    -Wdouble-promotion
    -Wformat=2
    -Wimplicit-fallthrough)

function(permittivity_target_options target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive- /fp:precise
                                             $<$<BOOL:${PERMITTIVITY_WARNINGS_AS_ERRORS}>:/WX>)
    return()
  endif()
  target_compile_options(${target} PRIVATE ${PERMITTIVITY_WARNING_OPTIONS}
                                           $<$<BOOL:${PERMITTIVITY_WARNINGS_AS_ERRORS}>:-Werror>)
  # The table must be the same on every platform: no fused multiply-add and,
  # on 32-bit x86, SSE2 doubles instead of the x87's 80-bit registers.
  target_compile_options(${target} PRIVATE -ffp-contract=off -ffunction-sections -fdata-sections)
  if(PERMITTIVITY_X86 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
  endif()
  if(PERMITTIVITY_SANITIZE)
    # The standard library checks its own bounds too (std::array's among them).
    target_compile_definitions(${target} PRIVATE _GLIBCXX_ASSERTIONS)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                                             -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# Emscripten's toolchain says x86 too, but WebAssembly has no x87 and no SSE.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|x86_64|AMD64|amd64)$" AND NOT EMSCRIPTEN)
  set(PERMITTIVITY_X86 ON)
else()
  set(PERMITTIVITY_X86 OFF)
endif()

# A static program starts faster and takes less memory: no dynamic loader,
# no shared C library's pages mapped and touched, no symbol look-ups for
# libstdc++; on Windows it runs without the compiler's DLLs beside it. (A
# static PIE, -static-pie, would move its addresses at each start, at a
# tenth more start-up time and up to 140 KiB more memory.) The GNU C Library
# in it is under the LGPL, whose terms for a combined work are met by the
# relink kit installed beside it (RelinkKit.cmake); GCC's runtime and
# MinGW-w64's allow the static link as it is (see doc/copyright and
# doc/libraries-licences.txt).
if(PERMITTIVITY_STATIC AND PERMITTIVITY_SANITIZE)
  message(FATAL_ERROR "The sanitizers need dynamic linking: set PERMITTIVITY_STATIC=OFF")
endif()
if(PERMITTIVITY_STATIC)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static)
  check_cxx_source_compiles("#include <iostream>\nint main() { std::cout << 1; }"
                            PERMITTIVITY_STATIC_LINK_WORKS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()
if(PERMITTIVITY_STATIC AND PERMITTIVITY_STATIC_LINK_WORKS)
  set(PERMITTIVITY_LINKED_STATICALLY ON)
else()
  set(PERMITTIVITY_LINKED_STATICALLY OFF)
endif()

# Linked so, the program carries all of the libraries it refers to; with
# unused sections dropped, fewer pages are mapped and touched at start-up.
function(permittivity_link_static target)
  if(PERMITTIVITY_LINKED_STATICALLY)
    target_link_options(${target} PRIVATE -static -Wl,--gc-sections)
  endif()
endfunction()

# A program that the build or the tests run on the target, under its emulator
# where cross-compiled (Wine, qemu-user, node).
function(permittivity_target_program target)
  if(WIN32)
    # Wine finds no compiler DLLs beside it.
    permittivity_link_static(${target})
  elseif(EMSCRIPTEN)
    # The wasm inside the script: node then needs no fetch of a file beside it
    # (emscripten 3.1.6's loader fails at that on node 18 and later). The
    # exact test by ExactNumber and the longest humidity ranges need more than
    # the first 16 MiB.
    target_link_options(${target} PRIVATE -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1)
  endif()
endfunction()

# What is installed and packaged: no symbols or debug sections in a release
# build and, on Windows, no link time stamp in the header, so that two builds
# of the same sources are the same byte for byte.
function(permittivity_shipped_binary target)
  target_link_options(${target} PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
  if(MINGW)
    target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
  elseif(CMAKE_OBJCOPY AND CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
    # The compilers' version notes, which the program does not need.
    add_custom_command(TARGET ${target} POST_BUILD COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                                                           $<TARGET_FILE:${target}>)
  endif()
endfunction()
