#include "engine/core/FileSystem.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/World.h"

namespace engine {
namespace fs = std::filesystem;

std::string FileSystem::WriteAtomic(const std::string& path, const void* data, size_t size) {
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return "cannot open " + tmp + ": " + std::strerror(errno);
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::remove(tmp.c_str());
        return "cannot write " + tmp;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string err = std::strerror(errno);
        std::remove(tmp.c_str());
        return "cannot replace " + path + ": " + err;
    }
    return {};
}

std::optional<std::vector<uint8_t>> FileSystem::ReadAll(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> FileSystem::ReadText(const std::string& path, std::string* error) {
    auto bytes = ReadAll(path, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool FileSystem::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string FileSystem::Join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    return (fs::path(a) / fs::path(b)).string();
}

namespace {
std::vector<std::shared_ptr<FileReadOperation>>& pending() {
    static std::vector<std::shared_ptr<FileReadOperation>> p;
    static bool hooked = [] {
        World::Get().onFrameBegin.Add([] { FileSystem::ProcessPending(); });
        World::Get().onReset.Add([] { pending().clear(); });
        return true;
    }();
    (void)hooked;
    return p;
}
}  // namespace

std::shared_ptr<FileReadOperation> FileSystem::ReadAsync(const std::string& path) {
    auto op = std::make_shared<FileReadOperation>();
    op->path = path;
    pending().push_back(op);
    return op;
}

void FileSystem::ProcessPending() {
    auto ops = std::move(pending());
    pending().clear();
    for (auto& op : ops) {
        std::string error;
        if (auto bytes = ReadAll(op->path, &error))
            op->bytes = std::move(*bytes);
        else
            op->error = error;
        op->Complete();
    }
}

}  // namespace engine
