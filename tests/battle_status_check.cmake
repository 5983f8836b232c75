# Runs PROGRAM with ARGS ("|"-separated), checks that it ends with STATUS and that its error output
# holds a line matching PATTERN (the battle's own log lines may stand around it).
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${args} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\n${out}\n${err}")
endif()
string(REPLACE "\n" ";" lines "${err}")
foreach(line IN LISTS lines)
  if(line MATCHES "${PATTERN}")
    return()
  endif()
endforeach()
message(FATAL_ERROR "no line of the error output matches '${PATTERN}'")
