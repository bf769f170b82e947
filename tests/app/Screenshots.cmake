# Photographs the menu views (DemoViews) and the fallback level with its HUD and result view in one language
# (LANG), off-screen with the real renderer, into OUT/<view>_<SUFFIX>.png, and requires every picture to hold
# detail (image-check). The PNGs stay in the build folder as artefacts.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Screenshots.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# DemoViews shows each view for 3 s from 0.5 s on: splash, result, settings...; each shot waits out the fade.
zp_photograph(views GAME ${GAME} CHECK ${CHECK} WORK ${WORK} LANG ${LANG}
              SHOTS ${OUT}/splash_${SUFFIX}.png ${OUT}/settings_${SUFFIX}.png
              ARGS --scene DemoViews --seconds 9.5 --screenshot 2.8:${OUT}/splash_${SUFFIX}.png
                   --screenshot 8.8:${OUT}/settings_${SUFFIX}.png)

# The level with the HUD counter up, then the won level's result view (the icon plays 1.4 s before it): one
# spit at the fallback level's human wins it.
file(WRITE ${WORK}/level.txt
     "1.5 screenshot ${OUT}/gameview_${SUFFIX}.png\n2.8 down 380 760\n2.85 move 360 764\n2.9 move 345 767\n"
     "2.95 move 331.7 769.8\n3.05 up 331.7 769.8\n7.0 screenshot ${OUT}/result_${SUFFIX}.png\n7.5 quit\n")
zp_photograph(level GAME ${GAME} CHECK ${CHECK} WORK ${WORK} LANG ${LANG}
              SHOTS ${OUT}/gameview_${SUFFIX}.png ${OUT}/result_${SUFFIX}.png
              ARGS --offline --splash 0 --levels RidgeGlide_1,RidgeGlide_1 --script ${WORK}/level.txt)
