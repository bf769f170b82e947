/*
 * Carries a response body to disk through one stdio stream. A non-null file_ means that a
 * temporary file is open and owned here: Open() sets it, Receive() and a completing Finish()
 * require it, and Finish(), Discard() or the destructor ends it.
 */
#include "engine/net/FileDownloadHandler.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

FileDownloadHandler::FileDownloadHandler(std::string target) : target_(std::move(target)) {}

FileDownloadHandler::~FileDownloadHandler() {
    // A handler dropped before its request finished leaves no temporary file behind.
    if (file_) Discard();
}

bool FileDownloadHandler::Open(std::string* error) {
    if (target_.empty()) {
        *error = "download target is empty";
        return false;
    }
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(target_).parent_path();
    // The result in ec goes unread: if the directory is still missing, the fopen below fails and
    // reports why.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    const std::string tmp = tempPath();
    file_ = std::fopen(tmp.c_str(), "wb");
    if (!file_) {
        *error = "cannot open " + tmp + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool FileDownloadHandler::Receive(const char* data, size_t size, std::string* error) {
    if (!file_) {
        *error = "download file " + tempPath() + " is not open";
        return false;
    }
    if (std::fwrite(data, 1, size, file_) != size) {
        *error = "cannot write " + tempPath() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool FileDownloadHandler::Finish(bool complete, std::string* error) {
    if (!file_) {
        // WebRequest::Fail() also gets here for a request that never opened its file, and then
        // there is nothing to undo.
        if (!complete) return true;
        *error = "download file " + tempPath() + " was never opened";
        return false;
    }
    if (!complete) {
        Discard();
        return true;
    }
    // Flush and sync come before the rename so that the new name does not appear ahead of its
    // data. Each call stands left of `&& ok`, so fclose runs even after an earlier step failed.
    bool ok = std::fflush(file_) == 0;
    ok = ::fsync(fileno(file_)) == 0 && ok;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    const std::string tmp = tempPath();
    if (!ok) {
        *error = "cannot write " + tmp;
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), target_.c_str()) != 0) {
        *error = "cannot replace " + target_ + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

void FileDownloadHandler::Discard() {
    std::fclose(file_);
    file_ = nullptr;
    std::remove(tempPath().c_str());
}

}  // namespace engine
