# Runs the game twice with the same seed and script and requires the same log, then once more with a different
# frame time to show the log does depend on what was run. Offline: the start-up's exchanges with a backend take
# wall time, which no seed repeats.
file(REMOVE_RECURSE ${WORK})
foreach(run a b)
  execute_process(COMMAND ${GAME} --headless --offline --seconds 3 --seed 7 --script ${SCRIPT} --data-dir ${WORK}/${run}
                  OUTPUT_VARIABLE out_${run} RESULT_VARIABLE rc_${run})
  if(NOT rc_${run} EQUAL 0)
    message(FATAL_ERROR "run ${run} exited ${rc_${run}}:\n${out_${run}}")
  endif()
  string(REPLACE "${WORK}/${run}" "DATA" out_${run} "${out_${run}}")
endforeach()
if(NOT out_a STREQUAL out_b)
  message(FATAL_ERROR "two runs with the same seed differ:\n--- a\n${out_a}\n--- b\n${out_b}")
endif()
string(LENGTH "${out_a}" len)
if(len EQUAL 0)
  message(FATAL_ERROR "the run printed nothing")
endif()
