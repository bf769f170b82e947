/*
 * Keeps enabled lights in the RenderSystem's shared list; the main light is whichever stands at
 * its front, or null when the list is empty.
 */
#include "engine/render/Light.h"

#include "engine/core/Fields.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ZP_COMPONENT(Light, "Light") {
    type.Field("color", &Light::color);
    type.Field("intensity", &Light::intensity);
}

Light* Light::main() {
    auto& lights = RenderSystem::Get().lights;
    return lights.empty() ? nullptr : lights.front();
}

void Light::OnEnable() {
    RenderSystem::Add(RenderSystem::Get().lights, this);
}
void Light::OnDisable() {
    RenderSystem::Remove(RenderSystem::Get().lights, this);
}

}  // namespace engine
