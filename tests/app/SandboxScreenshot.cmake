# Opens the sandbox with the real renderer, clicks its button, takes a screenshot and requires a picture with
# detail in it (a blank or one-colour frame fails image-check).
file(REMOVE ${SHOT})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/click.txt "1.0 click Button\n")
execute_process(COMMAND ${GAME} --scene Sandbox --seconds 3 --script ${WORK}/click.txt
                        --screenshot 2.5:${SHOT} --data-dir ${WORK}/data
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the game exited ${rc}:\n${out}\n${err}")
endif()
string(PREPEND out "\n")
if(out MATCHES "\nE ")
  message(FATAL_ERROR "the sandbox logged errors:\n${out}")
endif()
execute_process(COMMAND ${CHECK} ${SHOT} 20 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the sandbox screenshot ${SHOT} looks blank")
endif()
