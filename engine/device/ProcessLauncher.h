#pragma once
// Starts a program with an argument vector, never through a shell: every element reaches the program as one
// argument, whatever characters it holds (a URL with `;`, `$(...)` or quotes cannot run anything).
#include <functional>
#include <string>
#include <vector>

namespace engine {

// argv[0] is looked up on PATH. Returns false with the reason in `error` when the program cannot start. The
// program runs on its own (its output goes to /dev/null); a background thread collects its exit.
bool LaunchDetached(const std::vector<std::string>& argv, std::string* error);

// How device services start programs; tests put a recorder in its place.
using Launcher = std::function<bool(const std::vector<std::string>& argv, std::string* error)>;

}  // namespace engine
