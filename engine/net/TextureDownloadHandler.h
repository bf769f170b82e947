#pragma once
// Keeps the body in memory and decodes it as a PNG or JPEG image once it has all arrived with a good status.
// Bytes that are not an image make the request a data error; texture() stays null.
#include <memory>

#include "engine/net/DownloadHandler.h"

namespace engine {

class Texture2D;

class TextureDownloadHandler : public MemoryDownloadHandler {
public:
    bool Finish(bool complete, std::string* error) override;
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }

private:
    std::shared_ptr<Texture2D> texture_;
};

}  // namespace engine
