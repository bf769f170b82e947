/*
 * Parses the options and runs the game, passing on the exit code of whichever step ended it.
 */
#include "app/Options.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = ParseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    return RunGame(*options);
}
