/*
 * Reads whole files into memory and replaces files in one step, turning stream and rename failures
 * into exceptions that name the path. ReadText and the comparison in WriteAtomically both build on
 * ReadBytes.
 */
#include "tools/zombie-data/DataFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

std::vector<uint8_t> DataFiles::ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot open: " + std::strerror(errno));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error(path.string() + ": read failed");
    return bytes;
}

std::string DataFiles::ReadText(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void DataFiles::WriteAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        const std::vector<uint8_t> old = ReadBytes(path);
        // The sizes are compared first, so the element comparison cannot run past the end of
        // `bytes`.
        if (old.size() == bytes.size() && std::equal(old.begin(), old.end(), bytes.begin())) return;
    }
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::filesystem::path temp = path;
    // The process id keeps two runs from writing the same temporary file, and staying in the same
    // directory keeps the rename within one file system.
    temp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error(temp.string() + ": cannot create: " + std::strerror(errno));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Buffered data may fail only when it is pushed out, so the flush has to precede the
        // check.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            throw std::runtime_error(temp.string() + ": write failed");
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // A second error code keeps the cleanup from overwriting the reason reported below.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw std::runtime_error(path.string() + ": cannot replace: " + ec.message());
    }
}
