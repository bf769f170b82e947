# The one way the tests photograph the game off-screen with the real renderer: include this file from a
# `cmake -P` script and call zp_photograph once per run. The pictures stay in the build folder as artefacts.
#
#   zp_photograph(<name> GAME <binary> CHECK <image-check> WORK <dir> [LANG <locale>] [TIMEOUT <s>]
#                 SHOTS <png>... ARGS <game arguments>...)
#
# runs the game with ARGS (and its own --data-dir under WORK), logging to WORK/<name>.log, and fails when the
# run exits non-zero, logs an error line, or any of SHOTS is missing or looks blank (image-check). ARGS or a
# script among them take the pictures (`--screenshot SECONDS:FILE`, or a script's `screenshot FILE`).
function(zp_photograph name)
  cmake_parse_arguments(ARG "" "GAME;CHECK;WORK;LANG;TIMEOUT" "SHOTS;ARGS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  file(MAKE_DIRECTORY ${ARG_WORK})
  foreach(shot IN LISTS ARG_SHOTS)
    get_filename_component(folder ${shot} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(REMOVE ${shot})
  endforeach()
  set(env "")
  if(ARG_LANG)
    # LC_ALL and LC_MESSAGES would win over LANG.
    set(env ${CMAKE_COMMAND} -E env --unset=LC_ALL --unset=LC_MESSAGES LANG=${ARG_LANG})
  endif()
  file(REMOVE_RECURSE ${ARG_WORK}/${name}-data)
  execute_process(COMMAND ${env} ${ARG_GAME} --data-dir ${ARG_WORK}/${name}-data ${ARG_ARGS}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT ${ARG_TIMEOUT})
  set(log ${ARG_WORK}/${name}.log)
  file(WRITE ${log} "${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${name} run exited ${rc}; see ${log}")
  endif()
  if("\n${out}${err}" MATCHES "\nE ")
    message(FATAL_ERROR "the ${name} run logged errors; see ${log}")
  endif()
  foreach(shot IN LISTS ARG_SHOTS)
    if(NOT EXISTS ${shot})
      message(FATAL_ERROR "no screenshot ${shot}; see ${log}")
    endif()
    execute_process(COMMAND ${ARG_CHECK} ${shot} 20 RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the screenshot ${shot} looks blank")
    endif()
  endforeach()
endfunction()
