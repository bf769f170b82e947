# The mini-game kit: one folder per game (games/<Name>/) and one registration line in its CMakeLists.txt.
#
#   zp_mini_game(<Name> LEVELS <level or prefix_>... SCREENSHOTS <Level>:<seconds>[:<script>]...)
#
# adds, from the game's folder:
#   tests/*.cpp   the unit tests, target <name>_tests (lower case), ctest names prefixed "<name>."; they link the
#                 game, the level solver's core and the game's own solver model, so a test can play a level;
#   bench/*.cpp   the benchmark, target <name>_bench, built into build/bench/<name>/ (scripts/bench runs it);
#   solver/*.cpp  the game's level-solver input model, compiled into `level-solver` (and the solver's tests);
#   levels/       the level table and its generator (nothing to build);
# and, outside it:
#   the level-script tests of tests/levels/<LEVEL>.script and <LEVEL>.lose.script for every level named in
#   LEVELS (an entry ending in "_" names every level starting with it): "level.<LEVEL>.is_won",
#   ".is_won_after_start_up" and ".stays_unwon";
#   the screenshots "<name>.screenshots": each <Level>:<seconds>[:<script>] is a picture of the level at that
#   game time (offline, no splash, the same clock as the scripts' lines) in build/screenshots/<Level>_<seconds>.png,
#   taken while <script> plays: the level's winning script by default, "lose" for its losing one, "none" for no
#   input, or a script file relative to the game's folder (then named <Level>_<file stem>_<seconds>.png).

# The level solver's own sources, shared by the solver, its tests and the games' tests and benchmarks.
set(ZP_SOLVER_CORE_SOURCES
    ${PROJECT_SOURCE_DIR}/tools/level-solver/Solver.cpp ${PROJECT_SOURCE_DIR}/tools/level-solver/InputModel.cpp
    ${PROJECT_SOURCE_DIR}/tools/level-solver/DiscreteSearch.cpp
    ${PROJECT_SOURCE_DIR}/tools/level-solver/DrawnDigits.cpp
    ${PROJECT_SOURCE_DIR}/tools/level-solver/Evaluator.cpp ${PROJECT_SOURCE_DIR}/tools/level-solver/TempFolder.cpp
    ${PROJECT_SOURCE_DIR}/app/GameHooks.cpp)

# The three tests of one level's scripts (those that exist), played by the game binary headless.
function(zp_level_script_tests level)
  if(NOT TARGET zombie-party)
    return()
  endif()
  set(scripts ${PROJECT_SOURCE_DIR}/tests/levels)
  set(work ${CMAKE_BINARY_DIR}/tests/levels)
  set(loop ${PROJECT_SOURCE_DIR}/tests/app/LevelLoop.cmake)
  if(EXISTS ${scripts}/${level}.lose.script)
    add_test(NAME level.${level}.stays_unwon
             COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:zombie-party> -DWORK=${work}/${level}_lose
                     -DLEVELS=${level},Level_After -DSCRIPT=${scripts}/${level}.lose.script "-DEXPECT=Start Level"
                     "-DNOT_EXPECT=completed_level" "-DWON=" -P ${loop})
  endif()
  if(EXISTS ${scripts}/${level}.script)
    add_test(NAME level.${level}.is_won
             COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:zombie-party> -DWORK=${work}/${level}_win
                     -DLEVELS=${level},Level_After -DSCRIPT=${scripts}/${level}.script
                     "-DEXPECT=completed_level_1 ${level}" "-DWON=${level}" -P ${loop})
    # The same script through the whole start-up (splash, network attempts), the level alone in the list.
    add_test(NAME level.${level}.is_won_after_start_up
             COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:zombie-party> -DWORK=${work}/${level}_start
                     -DLEVELS=${level} -DSCRIPT=${scripts}/${level}.script "-DSTART_ARGS=--seconds;90"
                     "-DEXPECT=Completed Level ${level}" "-DWON=" -P ${loop})
  endif()
  set_property(GLOBAL APPEND PROPERTY ZP_LEVELS_WITH_TESTS ${level})
endfunction()

# The levels of tests/levels/ whose scripts match LEVELS (names, or prefixes ending in "_").
function(zp_levels_matching out)
  file(GLOB scripts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/levels/*.script)
  set(found "")
  foreach(script ${scripts})
    get_filename_component(file ${script} NAME)
    string(REGEX REPLACE "(\\.lose)?\\.script$" "" level ${file})
    foreach(entry ${ARGN})
      if(entry MATCHES "_$")
        string(FIND "${level}" "${entry}" at)
        if(at EQUAL 0)
          list(APPEND found ${level})
        endif()
      elseif(level STREQUAL entry)
        list(APPEND found ${level})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(zp_mini_game name)
  cmake_parse_arguments(ARG "" "" "LEVELS;SCREENSHOTS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zp_mini_game(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  string(TOLOWER ${name} lower)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY ZP_MINI_GAMES ${name})

  file(GLOB models CONFIGURE_DEPENDS ${dir}/solver/*.cpp)
  if(models)
    set_property(GLOBAL APPEND PROPERTY ZP_SOLVER_MODELS ${models})
    if(TARGET level-solver)
      target_sources(level-solver PRIVATE ${models})
    endif()
  endif()

  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  if(tests)
    zp_test(${lower}_tests TEST_PREFIX ${lower}. SOURCES ${tests} ${models} ${ZP_SOLVER_CORE_SOURCES}
            LIBS zp_app_core zp_game_all nlohmann_json::nlohmann_json)
    target_compile_definitions(${lower}_tests PRIVATE ZP_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  endif()

  file(GLOB benches CONFIGURE_DEPENDS ${dir}/bench/*.cpp)
  if(benches AND NOT ZP_TESTS_ONLY AND NOT ZP_SANITIZE)
    zp_bench(${lower}_bench SOURCES ${benches} ${models} ${ZP_SOLVER_CORE_SOURCES} LIBS zp_app_core zp_game_all)
    target_compile_definitions(${lower}_bench PRIVATE ZP_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set_target_properties(${lower}_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/${lower})
  endif()

  zp_levels_matching(levels ${ARG_LEVELS})
  foreach(level ${levels})
    zp_level_script_tests(${level})
  endforeach()

  if(ARG_SCREENSHOTS AND TARGET zombie-party AND TARGET image-check)
    list(JOIN ARG_SCREENSHOTS "|" shots)
    add_test(NAME ${lower}.screenshots
             COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:zombie-party> -DCHECK=$<TARGET_FILE:image-check>
                     -DOUT=${CMAKE_BINARY_DIR}/screenshots -DWORK=${CMAKE_CURRENT_BINARY_DIR}/screenshots
                     -DGAME_DIR=${dir} -DLEVEL_SCRIPTS=${PROJECT_SOURCE_DIR}/tests/levels "-DSHOTS=${shots}"
                     -P ${PROJECT_SOURCE_DIR}/cmake/LevelScreenshots.cmake)
    set_tests_properties(${lower}.screenshots PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
  endif()
endfunction()
