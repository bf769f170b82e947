# Photographs the menu views (DemoViews) and the fallback level with its HUD and result view in one language
# (LANG), off-screen with the real renderer, into OUT/<view>_<SUFFIX>.png, and requires every picture to hold
# detail (image-check). The PNGs stay in the build folder as artefacts.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK} ${OUT})
set(views splash gameview result settings)
foreach(view IN LISTS views)
  file(REMOVE ${OUT}/${view}_${SUFFIX}.png)
endforeach()
# LC_ALL and LC_MESSAGES would win over LANG.
set(env ${CMAKE_COMMAND} -E env --unset=LC_ALL --unset=LC_MESSAGES LANG=${LANG})

function(run_game name)
  execute_process(COMMAND ${env} ${GAME} --data-dir ${WORK}/${name}-data ${ARGN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
  file(WRITE ${WORK}/${name}.log "${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${name} run exited ${rc}; see ${WORK}/${name}.log")
  endif()
  string(PREPEND out "\n")
  if(out MATCHES "\nE ")
    message(FATAL_ERROR "the ${name} run logged errors; see ${WORK}/${name}.log")
  endif()
endfunction()

# DemoViews shows each view for 3 s from 0.5 s on: splash, result, settings...; each shot waits out the fade.
run_game(views --scene DemoViews --seconds 9.5
         --screenshot 2.8:${OUT}/splash_${SUFFIX}.png --screenshot 8.8:${OUT}/settings_${SUFFIX}.png)

# The level with the HUD counter up, then the won level's result view (the icon plays 1.4 s before it): one
# spit at the fallback level's human wins it.
file(WRITE ${WORK}/level.txt
     "1.5 screenshot ${OUT}/gameview_${SUFFIX}.png\n2.8 down 380 760\n2.85 move 360 764\n2.9 move 345 767\n"
     "2.95 move 331.7 769.8\n3.05 up 331.7 769.8\n7.0 screenshot ${OUT}/result_${SUFFIX}.png\n7.5 quit\n")
run_game(level --offline --splash 0 --levels RidgeGlide_1,RidgeGlide_1 --script ${WORK}/level.txt)

foreach(view IN LISTS views)
  set(shot ${OUT}/${view}_${SUFFIX}.png)
  if(NOT EXISTS ${shot})
    message(FATAL_ERROR "no screenshot ${shot}")
  endif()
  execute_process(COMMAND ${CHECK} ${shot} 20 RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the screenshot ${shot} looks blank")
  endif()
endforeach()
