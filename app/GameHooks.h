#pragma once
// Where the runner meets the game: start-up, script commands that need game objects, shut-down.
#include "app/Options.h"
#include "app/Script.h"

namespace GameHooks {
void Install(ScriptHost& host);
// Loads the first scene (or --scene) and hands --levels to the level progression; false on a fatal error.
bool Start(const Options& options);
void Stop();
}  // namespace GameHooks
