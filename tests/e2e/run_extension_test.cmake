# Runs KestrinExtension on a device whose shared container the app side set
# up, and compares the printed screens and the finalize argument.
#   cmake -DEXTENSION=<binary> -DDEVICE=<folder> -DSETUP=<command;args>
#         -DREQUEST=<file> -DSCRIPTS=<file;file...> -DEXPECTED=<file>
#         [-DEXPECTED_RESULT=<file>|none] [-DDAMAGE=remove|malformed|unknown-type]
#         [-DSCREENSHOTS=<folder>] [-DMASK=<regex>] [-DBETWEEN=remove-lockout]
#         -P run_extension_test.cmake
# SETUP fills the device; DAMAGE then spoils its shared container: no shared
# file, a shared file that is not a property list, or a passcode type that
# names no screen. Each script is one launch of the extension (a relaunch
# keeps the device); the printed screens of all launches are compared with
# EXPECTED. The last launch's finalize argument is compared with
# EXPECTED_RESULT ("none": nothing may be written). With SCREENSHOTS, each
# launch's screens are also written as pictures into <folder>/<name>-<launch>.
# With MASK, what the regular expression matches (a screen part dealt at
# random) reads "<dealt>" in both texts before they are compared.
# With BETWEEN=remove-lockout the extension's record of wrong passcodes is
# removed after each launch.
set(group "group.QJ7ZN4RT2X.com.tarsell.qx.kestrin.kestrinextension")
set(container ${DEVICE}/AppGroup/${group})
file(REMOVE_RECURSE ${DEVICE})
execute_process(COMMAND ${SETUP} RESULT_VARIABLE setup_status OUTPUT_QUIET ERROR_VARIABLE setup_errors TIMEOUT 300)
if(NOT setup_status EQUAL 0)
  message(FATAL_ERROR "the device could not be set up (${setup_status}):\n${setup_errors}")
endif()
if(DAMAGE STREQUAL "remove")
  file(REMOVE ${container}/data)
elseif(DAMAGE STREQUAL "malformed")
  file(WRITE ${container}/data "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>keys</key><string>x</string>")
elseif(DAMAGE STREQUAL "unknown-type")
  file(READ ${container}/Library/Preferences/${group}.plist preferences)
  string(REGEX REPLACE "FourDigitController" "NoSuchController" preferences "${preferences}")
  file(WRITE ${container}/Library/Preferences/${group}.plist "${preferences}")
endif()
get_filename_component(name ${EXPECTED} NAME_WE)
set(result ${DEVICE}/result.json)
set(actual "")
set(launch 0)
foreach(script IN LISTS SCRIPTS)
  math(EXPR launch "${launch} + 1")
  set(pictures)
  if(DEFINED SCREENSHOTS)
    set(folder ${SCREENSHOTS}/${name}-${launch})
    file(REMOVE_RECURSE ${folder})
    file(MAKE_DIRECTORY ${folder})
    set(pictures --screenshots ${folder})
  endif()
  file(REMOVE ${result})
  execute_process(
    COMMAND ${EXTENSION} --request ${REQUEST} --result ${result} --script ${script} ${pictures}
    OUTPUT_VARIABLE printed
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT 300)
  string(APPEND actual "${printed}")
  if(BETWEEN STREQUAL "remove-lockout")
    file(GLOB records ${container}/extension-lockout*)
    if(records)
      file(REMOVE ${records})
    endif()
  endif()
  if(NOT status EQUAL 0)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual "${actual}")
    message(FATAL_ERROR "KestrinExtension ended with status ${status}; see ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual\n${errors}")
  endif()
endforeach()
file(READ ${EXPECTED} expected)
if(DEFINED MASK)
  string(REGEX REPLACE "${MASK}" "<dealt>" actual "${actual}")
  string(REGEX REPLACE "${MASK}" "<dealt>" expected "${expected}")
endif()
if(NOT actual STREQUAL expected)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual "${actual}")
  message(FATAL_ERROR "the printed screens differ from ${EXPECTED}; see ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual")
endif()
if(EXPECTED_RESULT STREQUAL "none")
  if(EXISTS ${result})
    message(FATAL_ERROR "a finalize argument was written though none was expected")
  endif()
elseif(DEFINED EXPECTED_RESULT)
  if(NOT EXISTS ${result})
    message(FATAL_ERROR "no finalize argument was written")
  endif()
  file(READ ${result} written)
  file(READ ${EXPECTED_RESULT} wanted)
  string(STRIP "${wanted}" wanted)
  if(NOT written STREQUAL wanted)
    message(FATAL_ERROR "the finalize argument differs:\n${written}\nexpected:\n${wanted}")
  endif()
endif()
