# Runs `zombie-data recognize` on a few strokes: digits, a stroke of exactly 10 points and one of 11, an empty
# line and a malformed one. Expects one output line per input line and exit code 1 for the malformed line.
execute_process(COMMAND ${TOOL} recognize ${TEMPLATES}
                INPUT_FILE ${INPUT}
                OUTPUT_VARIABLE output
                ERROR_VARIABLE errors
                RESULT_VARIABLE result)
file(READ ${EXPECTED} expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "output:\n${output}\nexpected:\n${expected}\nstandard error:\n${errors}")
endif()
if(NOT result EQUAL 1 OR NOT errors MATCHES "line 6: point 2 \"13\" is not x,y")
  message(FATAL_ERROR "exit code ${result}, standard error:\n${errors}")
endif()
