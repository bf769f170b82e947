/*
 * Decodes the body that the base class has buffered, in one go, when the request finishes.
 */
#include "engine/net/TextureDownloadHandler.h"

#include "engine/render/Texture2D.h"

namespace engine {

bool TextureDownloadHandler::Finish(bool complete, std::string* error) {
    // An error answer is not decoded, and its body stays readable through text().
    if (!complete) return true;
    const std::string_view bytes = text();
    std::string why;
    texture_ = Texture2D::FromImageBytes(bytes.data(), bytes.size(), &why);
    if (!texture_) {
        *error = "downloaded image does not decode: " + why;
        return false;
    }
    return true;
}

}  // namespace engine
