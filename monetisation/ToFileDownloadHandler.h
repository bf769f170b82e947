#pragma once
// A download streamed straight into a file. The body goes to "<path>.tmp" and is renamed over the path only
// once it has all arrived with a good status, so a failed, cancelled or cut download never leaves a file
// that could be shown. An old file at the path is deleted up front: it belongs to whatever campaign held
// this slot before, and must not stand in for the new one.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "engine/net/DownloadHandler.h"

class ToFileDownloadHandler : public engine::DownloadHandler {
public:
    static constexpr std::string_view TAG = "[ToFileDownloadHandler]";

    // `buffer` is the caller's scratch space for one run of downloads; the transfer hands over its pieces
    // directly, so it only bounds what is written at once.
    ToFileDownloadHandler(std::span<uint8_t> buffer, std::string filepath);
    ~ToFileDownloadHandler() override;

    bool Open(std::string* error) override;
    bool Receive(const char* data, size_t size, std::string* error) override;
    bool Finish(bool complete, std::string* error) override;

    // Closes and deletes what was written.
    void Cancel();
    float GetProgress() const { return expected < 0 ? 0.0f : static_cast<float>(received) / expected; }

    int64_t expected = -1;
    int64_t received = 0;
    std::string filepath;
    bool canceled = false;
    bool completed = false;

private:
    std::string TempPath() const { return filepath + ".tmp"; }
    void Close();

    std::span<uint8_t> buffer_;
    std::FILE* fileStream_ = nullptr;
};
