/*
 * Turns a text into a mesh of glyph quads and hands it to the camera's draw list. Collect calls
 * Rebuild, which lays the text out in pixels, looks each glyph up in the shared atlas and scales
 * the quads to world units. Quads are grouped by atlas page, one sub-mesh and one material per
 * page, because each page is its own texture. The mesh is kept between frames and rebuilt when the
 * text, font, size, colours, outline or anchor give a new key.
 */
#include "engine/render/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Entity.h"
#include "engine/render/AssetFields.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Material.h"
#include "engine/render/TextLayout.h"

namespace engine {

ZP_COMPONENT(TextRenderer, "TextRenderer") {
    type.Base<Renderer>();
    type.Field("text", &TextRenderer::text);
    type.Field("font", &TextRenderer::font);
    type.Field("size", &TextRenderer::size);
    type.Field("color", &TextRenderer::color);
    type.Field("anchor", &TextRenderer::anchor);
    type.Field("outlineWidth", &TextRenderer::outlineWidth);
    type.Field("outlineColor", &TextRenderer::outlineColor);
}

namespace {
// Glyphs are made at this pixel size and scaled to the world size: sharp enough for a phone screen.
constexpr int kPixels = 64;
}  // namespace

// One mesh serves for the renderer's whole life; Rebuild refills it.
TextRenderer::TextRenderer() : mesh_(std::make_shared<Mesh>()) {
    mesh_->name = "Text";
}
TextRenderer::~TextRenderer() = default;

float TextRenderer::EffectiveOutlineWidth() const {
    if (outlineWidth > 0) return outlineWidth;
    auto m = sharedMaterial();
    return m && m->HasProperty("_OutlineWidth") ? std::max(0.0f, m->GetFloat("_OutlineWidth")) : 0.0f;
}

// The colour follows the width: a renderer with its own outline width uses its own colour too, and
// the material's colour counts only when that width is not set.
Color TextRenderer::EffectiveOutlineColor() const {
    auto m = sharedMaterial();
    if (outlineWidth <= 0 && m && m->HasProperty("_OutlineColor")) return m->GetColor("_OutlineColor");
    return outlineColor;
}

// Uses the same pixel size as Rebuild, so the two agree. At size 2 the scale is 2/64, and a layout
// 128 pixels wide measures 4 units. The outline is not counted.
Vector2 TextRenderer::Measure() const {
    TextLayout layout = TextLayout::Make(text, font, kPixels);
    float scale = size / kPixels;
    return {layout.width * scale, layout.height * scale};
}

void TextRenderer::Rebuild() {
    auto hashColor = [](Color c) {
        return std::hash<float>()(c.r) ^ (std::hash<float>()(c.g) << 1) ^ (std::hash<float>()(c.b) << 2) ^
               (std::hash<float>()(c.a) << 3);
    };
    const float outlineW = EffectiveOutlineWidth();
    const Color outlineC = EffectiveOutlineColor();
    // The differing shifts keep equal values, such as the same number in anchor.x and anchor.y,
    // from cancelling out under xor. A new input that changes the mesh must be added here, or the
    // old mesh stays.
    uint64_t key = std::hash<std::string>()(text) ^ (std::hash<const void*>()(font.get()) << 1) ^
                   (std::hash<float>()(size) << 2) ^ (hashColor(color) << 3) ^ (hashColor(outlineC) << 4) ^
                   (std::hash<float>()(outlineW) << 5) ^ (std::hash<float>()(anchor.x) << 6) ^
                   (std::hash<float>()(anchor.y) << 7);
    // A mesh without vertices never counts as built, so text that gave no quads is tried again on
    // the next call.
    if (key == builtKey_ && text == builtText_ && !mesh_->vertices().empty()) return;
    builtKey_ = key;
    builtText_ = text;

    TextLayout layout = TextLayout::Make(text, font, kPixels);
    GlyphAtlas& atlas = GlyphAtlas::Get();
    const float scale = size / kPixels;
    // The anchor as a pixel offset from the block's bottom-left corner; taking it off each corner
    // puts that point at the entity's origin.
    const Vector2 origin{layout.width * anchor.x, layout.height * anchor.y};
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<Color> col;
    std::vector<std::vector<uint32_t>> perPage;
    // Bounded before rounding (an infinite width is no width); the atlas bounds it further.
    int outline = static_cast<int>(std::lround(std::min(outlineW, 1.0f) * kPixels));
    // Outline quads are added before the fill, so within one page the fill's triangles come later
    // and cover them.
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
        int o = pass == 0 ? outline : 0;
        Color c = pass == 0 ? outlineC : color;
        for (size_t li = 0; li < layout.lines.size(); ++li) {
            const auto& line = layout.lines[li];
            float x0 = (layout.width - line.width) * 0.5f;  // lines centred in the block
            // y runs upwards from the block's bottom, so the first line has the highest baseline
            // and later lines step down.
            float baseline = layout.height - static_cast<float>(li) * layout.lineHeight - layout.ascent;
            for (const auto& g : line.glyphs) {
                GlyphAtlas::Glyph img = atlas.Find(*g.font, g.codepoint, layout.pixelSize, o);
                if (img.page < 0) continue;
                if (perPage.size() <= static_cast<size_t>(img.page)) perPage.resize(img.page + 1);
                float l = x0 + g.x + img.left - origin.x, b = baseline + img.top - img.height - origin.y;
                // Taken before the four corners are added, so the indices below point at this
                // glyph's own vertices.
                uint32_t base = static_cast<uint32_t>(v.size());
                v.push_back(Vector3{l, b, 0} * scale);
                v.push_back(Vector3{l + img.width, b, 0} * scale);
                v.push_back(Vector3{l + img.width, b + img.height, 0} * scale);
                v.push_back(Vector3{l, b + img.height, 0} * scale);
                uv.insert(uv.end(), {{img.u0, img.v0}, {img.u1, img.v0}, {img.u1, img.v1}, {img.u0, img.v1}});
                for (int k = 0; k < 4; ++k) {
                    n.push_back({0, 0, -1});
                    col.push_back(c);
                }
                // Facing -z, like a quad: clockwise from the front.
                perPage[img.page].insert(perPage[img.page].end(),
                                         {base, base + 3, base + 2, base, base + 2, base + 1});
            }
        }
    }
    mesh_->Clear();
    mesh_->SetVertices(std::move(v));
    mesh_->SetNormals(std::move(n));
    mesh_->SetUVs(std::move(uv));
    mesh_->SetColors(std::move(col));
    // Keeps at least one sub-mesh even when no glyph had an image.
    mesh_->SetSubMeshCount(static_cast<int>(std::max<size_t>(1, perPage.size())));
    // Materials of pages still in use survive the resize; new slots start null and are filled
    // below.
    pageMaterials_.resize(perPage.size());
    for (size_t p = 0; p < perPage.size(); ++p) {
        mesh_->SetTriangles(std::move(perPage[p]), static_cast<int>(p));
        if (!pageMaterials_[p]) {
            pageMaterials_[p] = std::make_shared<Material>("Text");
            pageMaterials_[p]->renderQueue = 3000;
            pageMaterials_[p]->name = "Text";
        }
        // Set on each rebuild, so a kept material follows the atlas's current texture for its
        // page.
        if (p < atlas.pages().size()) pageMaterials_[p]->SetMainTexture(atlas.pages()[p]);
    }
}

// The block's centre relative to the anchor: (0.5, 0.5) gives the origin, (0, 0) gives half the
// width and height.
Bounds TextRenderer::bounds() const {
    Vector2 s = Measure();
    Bounds local(Vector3{(0.5f - anchor.x) * s.x, (0.5f - anchor.y) * s.y, 0}, Vector3{s.x, s.y, 0});
    return local.Transformed(transform().localToWorldMatrix());
}

// The list receives plain pointers to the mesh and materials, so this renderer must outlive its
// use. Empty text returns before Rebuild and leaves the old mesh undrawn.
void TextRenderer::Collect(const Camera&, DrawList& out) {
    if (text.empty()) return;
    Rebuild();
    Matrix4 model = transform().localToWorldMatrix();
    // A page no glyph landed on has an empty sub-mesh and is skipped.
    for (int i = 0; i < mesh_->subMeshCount() && i < static_cast<int>(pageMaterials_.size()); ++i)
        if (!mesh_->GetTriangles(i).empty())
            out.push_back({mesh_.get(), i, model, pageMaterials_[i].get(), sortingOrder, false});
}

}  // namespace engine
