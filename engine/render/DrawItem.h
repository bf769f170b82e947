#pragma once
// One mesh draw as renderers hand it to the backend for one camera. Pointers are valid during that camera's
// pass.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Mesh;
class Material;

struct DrawItem {
    const Mesh* mesh = nullptr;
    int submesh = 0;
    Matrix4 model{1.0f};
    const Material* material = nullptr;
    int sortingOrder = 0;
    bool castShadows = false;
};

using DrawList = std::vector<DrawItem>;

}  // namespace engine
