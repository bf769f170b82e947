/*
 * Makes a uniquely named directory on construction and deletes its tree on destruction, unless
 * running in a forked child.
 */
#include "tools/level-solver/TempFolder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace LevelSolver {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& purpose) : owner_(getpid()) {
    std::string pattern = (fs::temp_directory_path() / ("zp-solver-" + purpose + "-XXXXXX")).string();
    // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
    path_ = name.data();
}

TempFolder::~TempFolder() {
    if (getpid() != owner_) return;
    // With an error code, a failed removal is ignored; an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace LevelSolver
