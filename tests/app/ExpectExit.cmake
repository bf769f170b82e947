# Runs the game headless with ARGS (one string, split like a shell line) and, when SCRIPT is given, a script
# file holding that one line; requires exit code EXIT and output matching EXPECT. A run that does not end
# within 60 s fails (a bad number once made runs endless).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
separate_arguments(args UNIX_COMMAND "${ARGS}")
if(DEFINED SCRIPT)
  file(WRITE ${WORK}/script.txt "${SCRIPT}\n")
  list(APPEND args --script ${WORK}/script.txt)
endif()
execute_process(COMMAND ${GAME} --headless --data-dir ${WORK}/data ${args}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc STREQUAL "${EXIT}")
  message(FATAL_ERROR "expected exit ${EXIT}, got '${rc}':\n${out}\n${err}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "the output does not say '${EXPECT}':\n${out}\n${err}")
endif()
