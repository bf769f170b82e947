#pragma once
// A folder of the solver's own under the system's temporary folder (a try's saved game data, a check's data).
// Its name comes from mkdtemp, never from the process id alone: runs started in other pid namespaces
// (containers, sandboxes) or a reused pid would share a pid-derived name, and a run that finds another run's
// saved progress in its folder starts another level than the one it was asked to play.
#include <sys/types.h>
#include <string>

namespace LevelSolver {

class TempFolder {
public:
    // "zp-solver-<purpose>-XXXXXX", made empty; throws std::runtime_error when it cannot be made.
    explicit TempFolder(const std::string& purpose);
    // Removes the folder and what is in it, only in the process that made it (a forked copy leaves it alone).
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    pid_t owner_;
};

}  // namespace LevelSolver
