/*
 * Writes a download to a temporary file and renames it into place at the end. The constructor
 * clears both paths and opens the temporary file, Open reports whether that worked, Receive
 * appends, and Finish keeps or drops the result. Until completed is set, the destructor deletes
 * the temporary file, so an abandoned handler cleans up after itself.
 */
#include "monetisation/ToFileDownloadHandler.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "sdk/Logger.h"

using Nubrisk::Logger;

ToFileDownloadHandler::ToFileDownloadHandler(std::span<uint8_t> buffer, std::string path)
    : filepath(std::move(path)), buffer_(buffer) {
    // File-system errors go into ec instead of being thrown; removing a temporary file that is not
    // there is no error.
    std::error_code ec;
    if (std::filesystem::exists(filepath, ec)) {
        Logger::Warning("Delete old file : " + filepath, TAG);
        std::filesystem::remove(filepath, ec);
    }
    std::filesystem::remove(TempPath(), ec);
    Logger::Warning("Create new file : " + filepath, TAG);
    fileStream_ = std::fopen(TempPath().c_str(), "wb");
    if (!fileStream_)
        Logger::Error(fmt::format("cannot create {}: {}", TempPath(), std::strerror(errno)), TAG);
}

ToFileDownloadHandler::~ToFileDownloadHandler() {
    // A download that never finished leaves nothing behind.
    if (!completed) {
        Close();
        std::error_code ec;
        std::filesystem::remove(TempPath(), ec);
    }
}

bool ToFileDownloadHandler::Open(std::string* error) {
    if (fileStream_) return true;
    *error = "cannot create " + TempPath();
    return false;
}

bool ToFileDownloadHandler::Receive(const char* data, size_t size, std::string* error) {
    if (!fileStream_ || size == 0) {
        *error = "no file to write " + filepath;
        return false;
    }
    // Written through the caller's buffer in pieces of its size.
    size_t done = 0;
    // With a 4-byte buffer, 10 bytes are written as 4, 4 and 2; with an empty buffer they go out
    // in one piece straight from data.
    const size_t piece = buffer_.empty() ? size : buffer_.size();
    while (done < size) {
        size_t n = std::min(piece, size - done);
        if (!buffer_.empty()) std::memcpy(buffer_.data(), data + done, n);
        const void* from = buffer_.empty() ? static_cast<const void*>(data + done) : buffer_.data();
        if (std::fwrite(from, 1, n, fileStream_) != n) {
            *error = fmt::format("cannot write {}: {}", TempPath(), std::strerror(errno));
            return false;
        }
        done += n;
    }
    received += static_cast<int64_t>(size);
    return true;
}

bool ToFileDownloadHandler::Finish(bool complete, std::string* error) {
    // Cancel has already closed and deleted the files; error is left untouched.
    if (canceled) return false;
    if (!complete) {
        Close();
        std::error_code ec;
        std::filesystem::remove(TempPath(), ec);
        return true;  // the request reports its own failure
    }
    // Flushed before closing so that a write failing late, as on a full disk, is noticed before
    // the rename; Close itself reports nothing.
    const bool flushed = fileStream_ && std::fflush(fileStream_) == 0;
    Close();
    std::error_code ec;
    if (flushed) std::filesystem::rename(TempPath(), filepath, ec);
    if (!flushed || ec) {
        std::filesystem::remove(TempPath(), ec);
        *error = "cannot keep " + filepath;
        return false;
    }
    completed = true;
    Logger::Warning("File completed : " + filepath, TAG);
    return true;
}

void ToFileDownloadHandler::Cancel() {
    Logger::Warning("File cancel : " + filepath, TAG);
    canceled = true;
    Close();
    std::error_code ec;
    std::filesystem::remove(TempPath(), ec);
    std::filesystem::remove(filepath, ec);
}

void ToFileDownloadHandler::Close() {
    // The pointer is cleared so that a second call does nothing: after Cancel, the destructor
    // calls Close again.
    if (fileStream_) std::fclose(fileStream_);
    fileStream_ = nullptr;
}
