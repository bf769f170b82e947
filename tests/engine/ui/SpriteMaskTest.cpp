// Sprite masks as data (what the null renderer keeps): a mask's draw marks the stencil with its alpha
// cut-off, a masked sprite's draw says which side of the masks it shows on.
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/SpriteMask.h"
#include "engine/ui/SpriteRenderer.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

// Loads one scene with a mask and three sprites, then collects each entity's draw on its own and
// compares its mask use and cut-off. A second scene checks that an unknown interaction name is
// reported.
TEST_F(EngineTest, SpriteMasksAndMaskedSpritesCarryTheirMaskingIntoTheirDraws) {
    LogCapture log;
    Scene* scene = World::Get().scenes().LoadSceneFromText("Masks", R"({"entities": [
        {"name": "Camera", "components": [{"type": "Camera"}]},
        {"name": "MaskUpper", "components": [{"type": "SpriteMask", "sprite": "Builtin/Disc",
            "alphaCutoff": 0.5, "drawMode": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.5}]},
        {"name": "Plain", "components": [{"type": "SpriteRenderer", "sprite": "Builtin/Ring"}]},
        {"name": "Ring", "components": [{"type": "SpriteRenderer", "sprite": "Builtin/Ring",
                                         "maskInteraction": "VisibleInsideMask"}]},
        {"name": "Rest", "components": [{"type": "SpriteRenderer", "maskInteraction": 2}]}]})");
    ASSERT_NE(scene, nullptr);
    // An error-free load shows that the interaction can be given by name, as on Ring, or by
    // number, as on Rest, where 2 comes out as visible outside.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // The camera is the first entity in the scene text, so it has to stay first there.
    const Camera* cam = scene->GetRootEntities()[0]->GetComponent<Camera>();
    auto named = [&](std::string_view name) -> Entity* {
        for (Entity* e : scene->GetRootEntities())
            if (e->name() == name) return e;
        return nullptr;
    };
    struct Case {
        const char* entity;
        MaskUse mask;
        float alphaCutoff;
    };
    const Case cases[] = {
        {"MaskUpper", MaskUse::Write, 0.5f},
        {"Plain", MaskUse::None, 0},
        {"Ring", MaskUse::VisibleInside, 0},
        {"Rest", MaskUse::VisibleOutside, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        Entity* e = named(c.entity);
        ASSERT_NE(e, nullptr);
        DrawList draws;
        // MaskUpper has only a SpriteMask, so this lookup relies on a mask being found as a
        // SpriteRenderer too.
        e->GetComponent<SpriteRenderer>()->Collect(*cam, draws);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].mask, c.mask);
        // Exact comparison works because 0.5 and 0 have exact float values.
        EXPECT_EQ(draws[0].alphaCutoff, c.alphaCutoff);
    }
    // A mask is shaped like a sprite, fill included: half the square's two triangles.
    EXPECT_EQ(named("MaskUpper")->GetComponent<SpriteMask>()->Shape().triangleCount(), 2);

    // Emptied so that the check below can match only messages from the second load. The reset
    // drops the first world, so pointers taken from its scene are not used from here on.
    log.Clear();
    World::Reset();
    World::Get().scenes().LoadSceneFromText("Bad", R"({"entities": [{"name": "Ring", "components": [
        {"type": "SpriteRenderer", "maskInteraction": "Inside"}]}]})");
    EXPECT_TRUE(
        log.Contains(R"(Ring/SpriteRenderer.maskInteraction: unknown SpriteMaskInteraction "Inside")"));
}
