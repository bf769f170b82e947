#pragma once
// One line on stderr per call, whole even when threads log at once.
#include <cstdio>
#include <string>

#include <fmt/format.h>

namespace backend {

template <class... Args>
void Log(fmt::format_string<Args...> format, Args&&... args) {
    std::string line = "[Backend] " + fmt::format(format, std::forward<Args>(args)...) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace backend
