# The game's own code: every .cpp of the game folders goes into one library, so adding a file needs no CMake edit.
# Programs link `zp_game_all`, which takes the archive whole (component types register from static initialisers).
set(ZP_GAME_DIRS core ui sdk monetisation audio localisation gameplay gestures games)
set(zp_game_sources "")
foreach(dir ${ZP_GAME_DIRS})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND zp_game_sources ${found})
endforeach()
# A mini-game's folder also holds its tests, benchmark, solver model and level tools, built by zp_mini_game.
list(FILTER zp_game_sources EXCLUDE REGEX "/games/[^/]+/(tests|bench|solver|levels)/")
add_library(zp_game STATIC ${zp_game_sources})
target_link_libraries(zp_game PUBLIC zp_options nlohmann_json::nlohmann_json fmt::fmt glm::glm OpenSSL::Crypto)
add_library(zp_game_all INTERFACE)
target_link_libraries(zp_game_all INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zp_game>" engine)
