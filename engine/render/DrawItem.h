#pragma once
// One mesh draw as renderers hand it to the backend for one camera. Pointers are valid during that camera's
// pass.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Mesh;
class Material;

// How a draw takes part in sprite masking: masks mark the stencil with their shape (nothing of their colour
// shows); masked draws show only inside, or only outside, what the camera's masks marked.
enum class MaskUse : uint8_t { None, Write, VisibleInside, VisibleOutside };

struct DrawItem {
    const Mesh* mesh = nullptr;
    int submesh = 0;
    Matrix4 model{1.0f};
    const Material* material = nullptr;
    int sortingOrder = 0;
    bool castShadows = false;
    MaskUse mask = MaskUse::None;
    float alphaCutoff = 0;  // masks: texels below this alpha are not part of the shape
};

using DrawList = std::vector<DrawItem>;

}  // namespace engine
