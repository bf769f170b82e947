#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// File access for the commands. Failures throw std::runtime_error with the path in the message.
class DataFiles {
public:
    static std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
    static std::string ReadText(const std::filesystem::path& path);
    // Through a temporary file next to `path` and a rename, so an interrupted run never leaves half a file
    // where the old one was; an unchanged file is not rewritten (the build keeps its time stamp).
    static void WriteAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);
};
