#pragma once
// Text placed in the world (a digit over a soldier, a label in a level): laid out in the entity's xy plane,
// read from a camera looking along +z, one line height being `size` world units. An outline comes from
// outlineWidth, or else from the shared material ("_OutlineWidth", "_OutlineColor"), so a language's outline
// material serves here as on a UI text.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace engine {

class Font;
class Mesh;
class Material;

class TextRenderer : public Renderer {
public:
    TextRenderer();
    ~TextRenderer() override;

    std::string text;
    std::shared_ptr<Font> font;  // null: the default font
    float size = 1;              // world height of the font
    Color color = Color::White();
    Vector2 anchor{0.5f, 0.5f};  // which point of the text block sits at the entity (0,0 bottom-left)
    float outlineWidth = 0;      // fraction of the size; 0: the material's, if any
    Color outlineColor = Color::Black();

    // Outline actually drawn: this renderer's, else its material's.
    float EffectiveOutlineWidth() const;
    Color EffectiveOutlineColor() const;

    // Width and height of the laid-out text in world units.
    Vector2 Measure() const;

    Bounds bounds() const override;
    void Collect(const Camera& camera, DrawList& out) override;

private:
    void Rebuild();
    std::shared_ptr<Mesh> mesh_;
    std::vector<std::shared_ptr<Material>> pageMaterials_;
    std::string builtText_;
    uint64_t builtKey_ = 0;
};

}  // namespace engine
