#pragma once
#include "app/Options.h"

// Sets the engine up from the options, runs the frame loop and returns the process exit code.
int RunGame(const Options& options);
