# Runs kestrin on a script and compares what it prints with the expected text.
#   cmake -DKESTRIN=<binary> -DSCRIPT=<file> -DEXPECTED=<file>
#         [-DEXPECTED_STATUS=<n>] [-DEXPECTED_ERROR=<text>] -P run_script_test.cmake
# On a mismatch or a wrong status the actual output is left beside the build's
# test files as <script name>.actual for a diff.
#         [-DDEVICE=<folder> -DSETUP=<command;args>] [-DMASK=<regex>]
#         [-DRUN_TIMEOUT=<seconds>]
# With DEVICE, the device folder is emptied and SETUP run first (it reads
# KESTRIN_HOME from the test's environment); "@DEVICE@" in the script names
# that folder, and the folder's path reads "@DEVICE@" in the printed screens. With MASK, what the regular
# expression matches (a screen part dealt at random) reads "<dealt>" in both
# texts before they are compared. A run may take minutes on a loaded machine
# with the sanitizers; the test's own time limit stops a run that hangs.
# "@DEVICE@" below is text, not a variable.
cmake_policy(SET CMP0053 NEW)
if(DEFINED DEVICE)
  file(REMOVE_RECURSE ${DEVICE})
  execute_process(COMMAND ${SETUP} RESULT_VARIABLE setup_status OUTPUT_QUIET ERROR_VARIABLE setup_errors TIMEOUT 300)
  if(NOT setup_status EQUAL 0)
    message(FATAL_ERROR "the device could not be set up (${setup_status}):\n${setup_errors}")
  endif()
endif()
if(NOT DEFINED RUN_TIMEOUT)
  set(RUN_TIMEOUT 300)
endif()
if(NOT DEFINED EXPECTED_STATUS)
  set(EXPECTED_STATUS 0)
endif()
get_filename_component(name ${SCRIPT} NAME_WE)
set(script ${SCRIPT})
if(DEFINED DEVICE)
  file(READ ${SCRIPT} script_text)
  string(FIND "${script_text}" "@DEVICE@" names_device)
  if(NOT names_device EQUAL -1)
    string(REPLACE "@DEVICE@" "${DEVICE}" script_text "${script_text}")
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.device.script)
    file(WRITE ${script} "${script_text}")
  endif()
endif()
execute_process(
  COMMAND ${KESTRIN} --script ${script}
  OUTPUT_VARIABLE actual
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT ${RUN_TIMEOUT})
if(DEFINED DEVICE)
  string(REPLACE "${DEVICE}" "@DEVICE@" actual "${actual}")
endif()
if(NOT status STREQUAL EXPECTED_STATUS)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual "${actual}")
  message(FATAL_ERROR "kestrin ended with status ${status}, expected ${EXPECTED_STATUS}; "
                      "what it printed is in ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual\n${errors}")
endif()
if(DEFINED EXPECTED_ERROR)
  string(FIND "${errors}" "${EXPECTED_ERROR}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the error output lacks \"${EXPECTED_ERROR}\":\n${errors}")
  endif()
endif()
file(READ ${EXPECTED} expected)
if(DEFINED MASK)
  string(REGEX REPLACE "${MASK}" "<dealt>" actual "${actual}")
  string(REGEX REPLACE "${MASK}" "<dealt>" expected "${expected}")
endif()
if(NOT actual STREQUAL expected)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual "${actual}")
  message(FATAL_ERROR "the printed screens differ from ${EXPECTED}; see ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual\n${errors}")
endif()
