#pragma once
// A progress ring in the world (a portal's countdown, a soldier's reload), filled by two half masks that
// turn about their z axes, and a full half ring shown from 50 % on.
//
// Until sprites can be masked, each mask entity carries the radial-filled sprite it would reveal: SetProgress
// turns the masks as always and sets those sprites' fill so that, turned with their mask, they cover exactly
// the swept part of the ring (see the .cpp). A mask entity without a SpriteRenderer is only turned, which is
// all a real mask needs.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/SpriteRenderer.h"

class ProgressBarCircular : public engine::Component {
public:
    static constexpr float DEFAULT_LOWER_ROTATION = 180.0f;

    engine::Ref<engine::Entity> halfFullBar;
    engine::Ref<engine::Entity> MaskUpper, MaskLower;
    std::vector<engine::Ref<engine::SpriteRenderer>> progressSR;
    engine::Color progressColor = engine::Color::White();
    engine::Color fullColor = engine::Color::White();
    engine::Quaternion defaultLowerRotation{1, 0, 0, 0};
    engine::Quaternion defaultUpperRotation{1, 0, 0, 0};

    void SetColor(engine::Color color);
    // p is a fraction: 0 empty, 1 full; above 1 reads as 1, below 0 or not a number as 0.
    void SetProgress(float percentage);

    void Awake() override;

private:
    static void TurnTo(engine::Entity& mask, float zDegrees);
    void SetMaskFill(const engine::Ref<engine::Entity>& mask, float amount);
};
