/*
 * Paints strokes into a camera's render texture by submitting brush meshes for that camera. Init
 * gathers mesh, material and sizes from the scene fields and sets usable_ once they fit together;
 * until then painting and clearing do nothing. A stroke passes from Draw through ConvertPoint and
 * StrokeStamps to DrawMesh. BeginGame and EndGame switch the camera between keeping earlier stamps
 * and wiping them.
 */
#include "games/PathDraw/DrawCanvas.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/render/AssetFields.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "games/PathDraw/RouteMath.h"

ZP_COMPONENT(PathDrawGame::DrawCanvas, "PathDrawGame.DrawCanvas") {
    using D = PathDrawGame::DrawCanvas;
    type.Base<PathDrawGame::GameItem>();
    type.Field("canvasCamera", &D::canvasCamera);
    type.Field("brushObj", &D::brushObj);
    type.Field("maxBrushDistance", &D::maxBrushDistance);
    type.Field("brushSize", &D::brushSize);
    type.Field("drawCanvasRenderer", &D::drawCanvasRenderer);
    type.Field("clearTexture", &D::clearTexture);
}

namespace PathDrawGame {

using namespace engine;

void DrawCanvas::Awake() {
    Init();
}

void DrawCanvas::Init() {
    usable_ = false;
    const std::string where = "PathDraw canvas " + entity().name() + ": ";
    Entity* brush = brushObj.Get();
    auto* filter = brush ? brush->GetComponent<MeshFilter>() : nullptr;
    auto* renderer = brush ? brush->GetComponent<Renderer>() : nullptr;
    if (!filter || !filter->sharedMesh || !renderer) {
        Log::Error(where + "brushObj needs a mesh and a renderer");
        return;
    }
    brushMesh = filter->sharedMesh;
    brushMaterial = renderer->material();
    brushLayer = brush->layer;
    auto texture =
        brushMaterial ? std::dynamic_pointer_cast<Texture2D>(brushMaterial->mainTexture()) : nullptr;
    if (!texture) {
        Log::Error(where + "the brush material's main texture must be a 2D image");
        return;
    }
    // Rounding up keeps at least one row for a positive size: 0.01 of a 32-row image is 0.32,
    // which becomes 1.
    brushRow = static_cast<int>(std::ceil(brushSize * static_cast<float>(texture->height())));
    Camera* camera = canvasCamera.Get();
    if (!camera || !camera->targetTexture || brushRow <= 0) {
        Log::Error(where + "canvasCamera must render into a texture");
        return;
    }
    canvasCol = camera->targetTexture->width();
    canvasRow = camera->targetTexture->height();
    // Makes one canvas unit as tall as the brush: a 1024-row target and a 32-row brush give 32
    // units, and an orthographicSize, half the view's height, of 16.
    canvasSize = static_cast<float>(canvasRow) / static_cast<float>(brushRow);
    camera->orthographicSize = canvasSize * 0.5f;
    if (Renderer* surface = drawCanvasRenderer.Get()) {
        drawCanvasMaterial = surface->material();
        drawCanvasMaterial->SetColor("_PaintColor", Color{0, 0, 0, 1});
    } else {
        Log::Warning(where + "no surface shows the canvas");
    }
    usable_ = true;
}

void DrawCanvas::BeginGame() {
    GameItem::BeginGame();
    if (Camera* camera = canvasCamera.Get()) camera->clearFlags = CameraClearFlags::Depth;
    // The camera no longer clears color when it renders, so whatever the texture held before would
    // stay under the new routes.
    ClearImage();
}

void DrawCanvas::EndGame() {
    GameItem::EndGame();
    if (Camera* camera = canvasCamera.Get()) camera->clearFlags = CameraClearFlags::SolidColor;
}

void DrawCanvas::ClearImage() {
    Camera* camera = canvasCamera.Get();
    if (!usable_ || !camera || !clearTexture) return;
    Graphics::Blit(clearTexture, camera->targetTexture);
}

void DrawCanvas::SetPathColor(Color color) {
    if (brushMaterial) brushMaterial->SetColor("_Color", color);
}

void DrawCanvas::DrawMesh(Vector2 pos) {
    if (!usable_) return;
    ++stampCount_;
    Matrix4 m(1.0f);
    // Column 3 is the translation. Only the position is scaled, not the brush: the ground point
    // (3, 0, 1.5) converts to (-3, -1.5) and lands at (-5, -2.5).
    m[3] = Vector4(pos.x * CANVAS_SCALE, pos.y * CANVAS_SCALE, 0.0f, 1.0f);
    Graphics::DrawMesh(brushMesh, m, brushMaterial, brushLayer, canvasCamera.Get());
}

void DrawCanvas::Draw(Vector3 lastPosition, Vector3 position) {
    if (!usable_) return;
    stamps_.clear();
    // The spacing is given in level units, before DrawMesh enlarges positions by 5/3, so 0.003
    // here is 0.005 on the canvas.
    StrokeStamps(ConvertPoint(lastPosition), ConvertPoint(position), maxBrushDistance, stamps_);
    for (Vector2 s : stamps_) DrawMesh(s);
}

void DrawCanvas::DrawRoute(const std::vector<Vector3>& route) {
    if (route.empty()) return;
    // A stroke from the first point to itself gives a one-point route its call to Draw, as the
    // loop below skips it.
    Draw(route.front(), route.front());
    for (size_t i = 1; i < route.size(); ++i) Draw(route[i - 1], route[i]);
}

}  // namespace PathDrawGame
