// The main of every test program: devices default to their off-screen and silent drivers (a developer's own
// setting wins), then GoogleTest runs.
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef ZP_REAL_DEVICE_TESTS
// Mesa's and SDL's drivers keep allocations until exit and are unloaded before LeakSanitizer can name them;
// leak checks stay on for every other test program.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ZP_SOURCE_DIR", ZP_SOURCE_DIR_PATH, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
