#pragma once
// Streams the body into "<target>.tmp" and renames it over the target once the whole body has arrived with a
// good status. A failed, refused or aborted download removes the temporary file and leaves an existing
// target as it was.
#include <cstdio>
#include <string>

#include "engine/net/DownloadHandler.h"

namespace engine {

class FileDownloadHandler : public DownloadHandler {
public:
    explicit FileDownloadHandler(std::string target);
    ~FileDownloadHandler() override;

    bool Open(std::string* error) override;
    bool Receive(const char* data, size_t size, std::string* error) override;
    bool Finish(bool complete, std::string* error) override;

    const std::string& target() const { return target_; }
    std::string tempPath() const { return target_ + ".tmp"; }

private:
    void Discard();

    std::string target_;
    std::FILE* file_ = nullptr;
};

}  // namespace engine
