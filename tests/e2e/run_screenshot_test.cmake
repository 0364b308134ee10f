# Runs kestrin on a script with --screenshots and checks the pictures it wrote.
#   cmake -DKESTRIN=<binary> -DSCRIPT=<file> -DFOLDER=<dir> -DCHECK=<checker> -P run_screenshot_test.cmake
file(REMOVE_RECURSE ${FOLDER})
execute_process(
  COMMAND ${KESTRIN} --script ${SCRIPT} --screenshots ${FOLDER}
  OUTPUT_QUIET
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kestrin ended with status ${status}\n${errors}")
endif()
execute_process(
  COMMAND ${CHECK} ${FOLDER}
  OUTPUT_VARIABLE report
  ERROR_VARIABLE report
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the screenshots in ${FOLDER} are not as expected:\n${report}")
endif()
