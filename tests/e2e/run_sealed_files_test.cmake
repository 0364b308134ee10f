# Checks that no file under a folder shows a text or a picture in the clear,
# then runs kestrin on a script as run_script_test.cmake does.
#   cmake -DFOLDER=<folder> -DSECRET=<text> -DKESTRIN=<binary> -DSCRIPT=<file>
#         -DEXPECTED=<file> -P run_sealed_files_test.cmake
# A file whose bytes hold SECRET, or that starts as a JPEG or PNG picture does,
# fails the test before the script runs.
cmake_policy(VERSION 3.25)
file(GLOB_RECURSE files LIST_DIRECTORIES false "${FOLDER}/*")
if(NOT files)
  message(FATAL_ERROR "no files under ${FOLDER}")
endif()
string(HEX "${SECRET}" secret_hex)
foreach(path IN LISTS files)
  file(READ "${path}" content HEX)
  # A match at an odd digit would straddle two bytes: look on from there.
  set(rest "${content}")
  while(TRUE)
    string(FIND "${rest}" "${secret_hex}" at)
    if(at EQUAL -1)
      break()
    endif()
    math(EXPR odd "${at} % 2")
    if(odd EQUAL 0)
      message(FATAL_ERROR "${path} shows \"${SECRET}\" in the clear")
    endif()
    math(EXPR next "${at} + 1")
    string(SUBSTRING "${rest}" ${next} -1 rest)
  endwhile()
  string(SUBSTRING "${content}" 0 8 head)
  if(head MATCHES "^ffd8ff" OR head STREQUAL "89504e47")
    message(FATAL_ERROR "${path} is a picture in the clear")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/run_script_test.cmake)
