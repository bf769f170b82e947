# Opens the sandbox with the real renderer, clicks its button, takes a screenshot and requires a picture with
# detail in it (a blank or one-colour frame fails image-check).
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Screenshots.cmake)
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/click.txt "1.0 click Button\n")
zp_photograph(sandbox GAME ${GAME} CHECK ${CHECK} WORK ${WORK} SHOTS ${SHOT}
              ARGS --scene Sandbox --seconds 3 --script ${WORK}/click.txt --screenshot 2.5:${SHOT})
