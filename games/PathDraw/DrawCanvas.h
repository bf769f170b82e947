#pragma once
// The paint surface of the routes, on the graphics card: an orthographic camera renders into a texture and
// sees only the brush layer; every stroke is a chain of brush stamps submitted for that camera alone. While
// the level is played the camera clears depth only, so the stamps pile up in the texture, which a surface of
// the level shows. Clearing copies a blank texture over it. Nothing here writes the texture from the
// processor.
//
// Canvas-plane points are level ground points (x, z) as (-x, -z), drawn 5/3 larger: the camera and the
// surface in the scene are placed so that the picture lies on the ground where it was drawn.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "games/PathDraw/PathDrawGame.h"

namespace engine {
class Camera;
class Material;
class Mesh;
class Renderer;
class Texture2D;
}  // namespace engine

namespace PathDrawGame {

class DrawCanvas : public GameItem {
public:
    static constexpr float CANVAS_SCALE = 5.0f / 3.0f;

    // Scene fields.
    engine::Ref<engine::Camera> canvasCamera;
    engine::Ref<engine::Entity> brushObj;
    float maxBrushDistance = 0.001f;  // level units
    float brushSize = 1;
    engine::Ref<engine::Renderer> drawCanvasRenderer;
    std::shared_ptr<engine::Texture2D> clearTexture;

    // Taken at creation.
    std::shared_ptr<engine::Material> brushMaterial;
    std::shared_ptr<engine::Mesh> brushMesh;
    int brushRow = 0;
    int brushLayer = 0;
    float canvasSize = 0;
    int canvasRow = 0;
    int canvasCol = 0;
    std::shared_ptr<engine::Material> drawCanvasMaterial;

    void Awake() override;
    void BeginGame() override;
    void EndGame() override;

    void ClearImage();
    void SetPathColor(engine::Color color);
    static engine::Vector2 ConvertPoint(engine::Vector3 point) { return {-point.x, -point.z}; }
    void DrawMesh(engine::Vector2 pos);
    void Draw(engine::Vector3 lastPosition, engine::Vector3 position);
    // A route drawn again as one stroke through its points.
    void DrawRoute(const std::vector<engine::Vector3>& route);

    bool IsUsable() const { return usable_; }
    // Stamps submitted since the level began (tests and benchmarks count them).
    long stampCount() const { return stampCount_; }

private:
    void Init();
    bool usable_ = false;
    long stampCount_ = 0;
    std::vector<engine::Vector2> stamps_;  // scratch, reused by every stroke
};

}  // namespace PathDrawGame
