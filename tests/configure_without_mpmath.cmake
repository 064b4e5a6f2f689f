# Configures the project with the tests and a Python that cannot import
# mpmath (the same Python without its site packages), and expects the
# configuration to stop with the advice, rather than the tests to fail
# later with a traceback.
#
# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DPYTHON=... -P configure_without_mpmath.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(python_without_site ${WORK_DIR}/python3)
file(WRITE ${python_without_site} "#!/bin/sh\nexec '${PYTHON}' -S \"$@\"\n")
file(CHMOD ${python_without_site} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -DPERMITTIVITY_BUILD_TESTS=ON
          -DPython3_EXECUTABLE=${python_without_site}
  RESULT_VARIABLE result
  OUTPUT_QUIET
  ERROR_VARIABLE errors)
file(REMOVE_RECURSE ${WORK_DIR})
if(result EQUAL 0)
  message(FATAL_ERROR "configured without mpmath")
endif()
# CMake wraps the message to its width.
string(REGEX REPLACE "[ \n]+" " " message "${errors}")
if(NOT message MATCHES "install python3-mpmath, or configure with -DPERMITTIVITY_BUILD_TESTS=OFF")
  message(FATAL_ERROR "stopped without the advice:\n${errors}")
endif()
