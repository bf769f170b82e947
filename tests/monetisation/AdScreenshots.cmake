# Photographs the desktop ad network's three adverts off-screen with the real renderer, over a placeholder
# level: OUT/ad_banner.png (the strip under the game view), OUT/ad_rewarded.png (a video half watched, its
# progress bar half full) and OUT/ad_interstitial.png (the count-down ring still running), and requires every
# picture to hold detail (image-check). The PNGs stay in the build folder as artefacts.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Screenshots.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# Coarse frames: the interstitial needs 90 s of game time first, and the "next" right after the rewarded video
# shows none.
file(WRITE ${WORK}/ads.txt
     "2.5 screenshot ${OUT}/ad_banner.png\n3 click SkipButton\n8 screenshot ${OUT}/ad_rewarded.png\n14 click AdClose\n"
     "20 win\n23 click NextButton\n92 win\n95 click NextButton\n97 screenshot ${OUT}/ad_interstitial.png\n101 click AdClose\n102 quit\n")
zp_photograph(ads GAME ${GAME} CHECK ${CHECK} WORK ${WORK} LANG en_US.UTF-8 TIMEOUT 300
              SHOTS ${OUT}/ad_banner.png ${OUT}/ad_rewarded.png ${OUT}/ad_interstitial.png
              ARGS --offline --splash 0 --seed 3 --dt 0.05 --levels Ads_1,Ads_2,Ads_3,Ads_4 --script ${WORK}/ads.txt)
