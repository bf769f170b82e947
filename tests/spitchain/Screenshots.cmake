# Photographs a SpitChain level off-screen with the real renderer: the player aiming (the marching dots), a
# three-link chain under way, and the level won after it, into OUT/spitchain_{aim,chain,won}.png; each must hold
# detail (image-check). The PNGs stay in the build folder as artefacts.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK} ${OUT})
set(shots aim chain won)
foreach(shot IN LISTS shots)
  file(REMOVE ${OUT}/spitchain_${shot}.png)
endforeach()
# The winning shot of SpitChain_5 (tests/levels), held a moment before release so the aim is drawn.
file(WRITE ${WORK}/play.txt
     "2.8 down 380 760\n2.85 move 345.2 803.3\n2.9 move 310.3 846.7\n2.95 move 275.5 890.0\n"
     "3.4 screenshot ${OUT}/spitchain_aim.png\n3.5 up 275.5 890.0\n"
     "6.0 screenshot ${OUT}/spitchain_chain.png\n9.0 screenshot ${OUT}/spitchain_won.png\n9.5 quit\n")
execute_process(COMMAND ${GAME} --offline --splash 0 --data-dir ${WORK}/data --levels SpitChain_5,Level_After --script ${WORK}/play.txt
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
file(WRITE ${WORK}/run.log "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the run exited ${rc}; see ${WORK}/run.log")
endif()
string(FIND "${out}" "completed_level_1 SpitChain_5" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the chain did not win the level; see ${WORK}/run.log")
endif()
foreach(shot IN LISTS shots)
  set(file ${OUT}/spitchain_${shot}.png)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "no screenshot ${file}")
  endif()
  execute_process(COMMAND ${CHECK} ${file} 20 RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the screenshot ${file} looks blank")
  endif()
endforeach()
