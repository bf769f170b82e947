# Photographs the desktop ad network's three adverts off-screen with the real renderer, over a placeholder
# level: OUT/ad_banner.png (the strip under the game view), OUT/ad_rewarded.png (a video half watched, its
# progress bar half full) and OUT/ad_interstitial.png (the count-down ring still running), and requires every
# picture to hold detail (image-check). The PNGs stay in the build folder as artefacts.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK} ${OUT})
set(shots ad_banner ad_rewarded ad_interstitial)
foreach(shot IN LISTS shots)
  file(REMOVE ${OUT}/${shot}.png)
endforeach()
# Coarse frames: the interstitial needs 90 s of game time first, and the "next" right after the rewarded video
# shows none.
file(WRITE ${WORK}/ads.txt
     "2.5 screenshot ${OUT}/ad_banner.png\n3 click SkipButton\n8 screenshot ${OUT}/ad_rewarded.png\n14 click AdClose\n"
     "20 win\n23 click NextButton\n92 win\n95 click NextButton\n97 screenshot ${OUT}/ad_interstitial.png\n101 click AdClose\n102 quit\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LC_ALL --unset=LC_MESSAGES LANG=en_US.UTF-8
                        ${GAME} --offline --splash 0 --data-dir ${WORK}/data --seed 3 --dt 0.05 --levels Ads_1,Ads_2,Ads_3,Ads_4
                        --script ${WORK}/ads.txt
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 300)
file(WRITE ${WORK}/ads.log "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the run exited ${rc}; see ${WORK}/ads.log")
endif()
if("\n${out}${err}" MATCHES "\nE ")
  message(FATAL_ERROR "the run logged errors; see ${WORK}/ads.log")
endif()
foreach(shot IN LISTS shots)
  set(file ${OUT}/${shot}.png)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "no screenshot ${file}")
  endif()
  execute_process(COMMAND ${CHECK} ${file} 20 RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the screenshot ${file} looks blank")
  endif()
endforeach()
