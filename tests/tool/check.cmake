# Runs faultmark-expand as one case file says and compares what it prints and its exit status
# with the file. A case file, NAME.expected, reads:
#
#   args: ARGUMENTS     one line or more: every one of these command lines must give what follows
#   stdin: FILE         optional: the standard input (else an empty one)
#   status: N
#   --- stdout
#   ...
#   --- stderr
#   ...
#
# The tool runs in this directory, so files are named as the command line names them.
#
#   cmake -DTOOL=faultmark-expand -DCASE=NAME.expected -DWORK=DIR -P check.cmake
#
# With FAULTMARK_BLESS=1 in the environment a case that differs is rewritten from the first
# command line's output instead of failing (`FAULTMARK_BLESS=1 ctest -R tool_`); read the diff.
cmake_minimum_required(VERSION 3.20)

foreach(var TOOL CASE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check.cmake needs -D${var}=...")
  endif()
endforeach()

get_filename_component(dir "${CASE}" DIRECTORY)
get_filename_component(name "${CASE}" NAME_WE)
file(MAKE_DIRECTORY "${WORK}")
file(READ "${CASE}" expected)

string(FIND "${expected}" "status: " at)
if(at EQUAL -1)
  message(FATAL_ERROR "${CASE}: no `status:` line")
endif()
string(SUBSTRING "${expected}" 0 ${at} header)
string(REGEX MATCHALL "args:[^\n]*" command_lines "${header}")
if(NOT command_lines)
  message(FATAL_ERROR "${CASE}: no `args:` line")
endif()
set(input "${WORK}/empty-stdin")
file(WRITE "${input}" "")
if(header MATCHES "stdin: ([^\n]*)")
  set(input "${dir}/${CMAKE_MATCH_1}")
endif()

set(failed "")
set(first TRUE)
foreach(line IN LISTS command_lines)
  string(REGEX REPLACE "^args: ?" "" arguments "${line}")
  separate_arguments(argv UNIX_COMMAND "${arguments}")
  execute_process(COMMAND "${TOOL}" ${argv}
                  WORKING_DIRECTORY "${dir}"
                  INPUT_FILE "${input}"
                  RESULT_VARIABLE status
                  OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  set(actual "${header}status: ${status}\n--- stdout\n${out}--- stderr\n${err}")
  string(REPLACE "\r\n" "\n" actual "${actual}")
  if(actual STREQUAL expected)
    set(first FALSE)
    continue()
  endif()
  if(first AND "$ENV{FAULTMARK_BLESS}" STREQUAL "1")
    file(WRITE "${CASE}" "${actual}")
    message(STATUS "${CASE}: rewritten from `faultmark-expand ${arguments}`")
    set(expected "${actual}")
    set(first FALSE)
    continue()
  endif()
  set(first FALSE)
  set(actual_file "${WORK}/${name}.actual")
  file(WRITE "${actual_file}" "${actual}")
  find_program(DIFF diff)
  if(DIFF)
    execute_process(COMMAND "${DIFF}" -u "${CASE}" "${actual_file}" OUTPUT_VARIABLE difference)
  else()
    set(difference "expected:\n${expected}\nactual:\n${actual}")
  endif()
  string(APPEND failed "`faultmark-expand ${arguments}` differs from ${CASE}:\n${difference}\n")
endforeach()

if(failed)
  message(FATAL_ERROR "${failed}(FAULTMARK_BLESS=1 rewrites the case from the tool's output)")
endif()
