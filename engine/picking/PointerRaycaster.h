#pragma once
// Put on a camera's entity: pointer events on world objects are cast from this camera, into the 3D and the
// 2D physics worlds, on the layers of eventMask that the camera draws.
//
//   {"type": "PointerRaycaster", "eventMask": ["Default", "TouchZone"], "hitTriggers": false}
//
// Trigger colliders are passed through unless hitTriggers is set, so a trigger volume in front of a touch
// zone does not take its presses. Without any raycaster in the scenes, the main camera picks with an
// everything mask and triggers passed through. With several, the camera drawn last (highest depth) whose
// viewport holds the point and whose ray hits something wins; along one ray the nearest collider, 3D or 2D,
// or widget of a world-space canvas (on the same layers; a widget level with a collider's face wins).
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace engine {

class Camera;
struct WorldHit;

class PointerRaycaster : public Component {
public:
    LayerMask eventMask = -1;
    bool hitTriggers = false;
    bool include3D = true;             // colliders of the 3D world
    bool include2D = true;             // colliders of the 2D world, each in the plane z = its entity's z
    bool includeWorldCanvases = true;  // widgets of world-space canvases

    // The nearest collider or world widget under a screen point seen from this camera with these settings.
    static bool CastFrom(const Camera& camera, const PointerRaycaster* settings, Vector2 screen,
                         WorldHit& hit);
    // What pointer events use: the rule above.
    static bool Cast(Vector2 screen, WorldHit& hit);
};

}  // namespace engine
