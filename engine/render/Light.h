#pragma once
// A directional light shining along the entity's forward. The lit shader uses the first active one (or the
// default of RenderSettings when a scene has none).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Light : public Component {
public:
    Color color = Color::White();
    float intensity = 1;

    static Light* main();
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
