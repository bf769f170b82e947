/*
 * Works out the scale, size and order of canvases, keeps a list of the enabled ones and hands
 * their widgets to the renderer. OnEnable and OnDisable maintain the list; RootCanvases and
 * WorldCanvases filter it into screen and world roots. Hooks registered at start-up call DrawAll
 * for the 2D drawing and CollectWorld for the world canvases on layers a camera draws. Nested
 * canvases take their scale from the outermost one.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/WorldCanvasMesh.h"

namespace engine {

ZP_COMPONENT(Canvas, "Canvas") {
    type.Field("renderMode", &Canvas::renderMode);
    type.Field("faceCamera", &Canvas::faceCamera);
    type.Field("sortingOrder", &Canvas::sortingOrder);
    type.Field("overrideSorting", &Canvas::overrideSorting);
    type.Field("uiScaleMode", &Canvas::uiScaleMode);
    type.Field("referenceResolution", &Canvas::referenceResolution);
    type.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    type.Field("scaleFactor", &Canvas::scaleFactor);
}

namespace {

// Enabled canvases, so that finding them does not scan every entity of a level.
std::vector<Canvas*>& enabledCanvases() {
    // A function-local static is built on first use, so the list does not depend on the order in
    // which files are initialised.
    static std::vector<Canvas*> list;
    return list;
}

// Exists only for its initialiser, which registers the hooks before main; the value itself is not
// read.
[[maybe_unused]] const bool hooked = [] {
    Canvas2D::onDraw().Add([] { Canvas::DrawAll(); });
    RenderSystem::Get().onCollect.Add([](const Camera& camera, DrawList& out) {
        // Static so that its capacity is reused from camera to camera; WorldCanvases clears it
        // before filling.
        static std::vector<Canvas*> world;
        Canvas::WorldCanvases(world);
        for (Canvas* c : world)
            if (camera.DrawsLayer(c->entity().layer)) c->CollectWorld(camera, out);
    });
    // The list holds plain pointers and owns no canvas, so a world reset must empty it.
    World::Get().onReset.Add([] { enabledCanvases().clear(); });
    return true;
}();

}  // namespace

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

void Canvas::OnEnable() {
    enabledCanvases().push_back(this);
}

void Canvas::OnDisable() {
    // Does nothing when the canvas is no longer listed, as after a reset has cleared the list.
    std::erase(enabledCanvases(), this);
}

bool Canvas::isRootCanvas() const {
    for (const Entity* e = entity().parent(); e; e = e->parent())
        if (e->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // Each canvas found replaces the one before, so the outermost wins, not the nearest.
    for (const Entity* e = entity().parent(); e; e = e->parent())
        if (Canvas* c = e->GetComponent<Canvas>()) root = c;
    return root;
}

float Canvas::ScaleFactor() const {
    const Canvas* root = rootCanvas();
    // Recurses one step at most, because the root canvas is its own root.
    if (root != this) return root->ScaleFactor();
    if (renderMode == CanvasRenderMode::WorldSpace) return 1.0f;
    // A zero or negative factor falls back to 1, which also keeps size() from dividing by zero.
    if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    // Zero sizes would make the logarithms or the divisions below meaningless.
    if (sw <= 0 || sh <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    // Blending in log space keeps a 2x-wide, 0.5x-tall window at scale 1 when matching halfway.
    float logW = std::log2(sw / referenceResolution.x);
    // With a 540x1170 reference and a 1080x1170 window, logW is 1 and logH is 0: match 0 gives
    // scale 2, match 1 gives 1 and match 0.5 gives about 1.41.
    float logH = std::log2(sh / referenceResolution.y);
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logW + (logH - logW) * match);
}

Vector2 Canvas::size() const {
    if (renderMode == CanvasRenderMode::WorldSpace && isRootCanvas()) {
        const auto* rt = entity().GetComponent<RectTransform>();
        return rt ? rt->sizeDelta : Vector2{100, 100};
    }
    // A 1080x2340 window at scale 2 is 540x1170 canvas units.
    float k = ScaleFactor();
    return {static_cast<float>(Screen::width()) / k, static_cast<float>(Screen::height()) / k};
}

int Canvas::renderOrder() const {
    // Starts at this entity and climbs past nested canvases that do not override, so the nearest
    // overriding or root canvas supplies the order.
    for (const Entity* e = &entity(); e; e = e->parent())
        if (const Canvas* c = e->GetComponent<Canvas>(); c && (c->overrideSorting || c->isRootCanvas()))
            return c->sortingOrder;
    return sortingOrder;
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    RootCanvases(out);
    return out;
}

void Canvas::RootCanvases(std::vector<Canvas*>& out) {
    out.clear();
    // Mode and nesting are tested on each call, since either may change while a canvas stays
    // enabled. ScreenSpaceCamera canvases pass as screen canvases.
    for (Canvas* c : enabledCanvases())
        if (c->renderMode != CanvasRenderMode::WorldSpace && c->isActiveAndEnabled() && c->isRootCanvas())
            out.push_back(c);
}

void Canvas::WorldCanvases(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : enabledCanvases())
        if (c->renderMode == CanvasRenderMode::WorldSpace && c->isActiveAndEnabled() && c->isRootCanvas())
            out.push_back(c);
}

void Canvas::DrawAll() {
    static UIDrawList list;  // reused: drawing a steady UI allocates nothing
    UIDrawList::BuildInto(list);
    // Later items draw over earlier ones; EventSystem::RaycastWidgets walks such a list backwards
    // to find the topmost first.
    for (const UIDrawItem& item : list.items) {
        GraphicDrawContext context;
        context.screenRect = item.screenRect();
        context.pixelsPerUnit = item.pixelsPerUnit;
        context.color = item.graphic->EffectiveColor(item.groupAlpha);
        context.clip = item.clip;
        context.order = item.order;
        if (context.color.a <= 0) continue;  // fully faded: nothing to see
        item.graphic->Draw(context);
    }
}

}  // namespace engine
