# Starts kestrin without a terminal (it launches, shows its first screen and
# ends) and reads the dynamic loader's report of every library the process
# loads, at start or later; fails when a library matching UNWANTED is among
# them, or when the report names no library at all (the check would prove
# nothing). ARGS, when given, are passed to the program.
#   cmake -DKESTRIN=<binary> -DUNWANTED=<regex> [-DARGS=<list>] -P run_loaded_libraries_test.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=files ${KESTRIN} ${ARGS}
  INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE report RESULT_VARIABLE status TIMEOUT 300)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kestrin ended with ${status}:\n${report}")
endif()
string(REGEX MATCHALL "file=[^ \t\n]+" loaded "${report}")
list(REMOVE_DUPLICATES loaded)
if(NOT loaded MATCHES "libc\\.so")
  message(FATAL_ERROR "the loader reported no library:\n${report}")
endif()
foreach(library IN LISTS loaded)
  if(library MATCHES "${UNWANTED}")
    message(FATAL_ERROR "a start that opens nothing loaded ${library}")
  endif()
endforeach()
