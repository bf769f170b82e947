// Layers by name in data: entity layers, camera culling masks, picking event masks and layer fields all read
// the one table of names, and bad names are reported without touching the value.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/core/Fields.h"
#include "engine/core/LayerField.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/physics/Physics.h"
#include "engine/picking/PointerRaycaster.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {

// A component made for these tests, with one field that takes a single layer and one that takes a
// set of them. Its defaults differ from the values loaded below, so a field that wasn't read is
// noticed.
struct GroundProbe : Component {
    Layer groundLayer = -1;
    LayerMask hits = 0;
};

}  // namespace

// Ties the component to the type name used in the scene text, and the two keys to its members. A
// key that differs from the one in the JSON would leave the default in place.
ZP_COMPONENT(GroundProbe, "Test.GroundProbe") {
    type.Field("groundLayer", &GroundProbe::groundLayer);
    type.Field("hits", &GroundProbe::hits);
}

namespace {

class LayerNames : public PhysicsTest {
protected:
    // Loads one entity named "E" (log captured by the caller).
    static Entity* Load(const std::string& entityJson) {
        // Wraps one entity object in a whole scene. The text must name the entity "E", because it
        // is then found by that name; null means that the load failed or no such entity exists.
        std::string json = R"({"entities": [)" + entityJson + "]}";
        if (!World::Get().scenes().LoadSceneFromText("Layers", json, LoadSceneMode::Additive)) return nullptr;
        return FindEntity("E");
    }
};

TEST_F(LayerNames, TheGamesLayersHaveTheirNames) {
    for (const char* name : {"Default", "Ignore Raycast", "UI", "Ground", "Bullet", "Obstacle", "Item"})
        EXPECT_GE(Layers::NameToLayer(name), 0) << name;
    EXPECT_EQ(Physics::NameToLayer("Bullet"), Layers::NameToLayer("Bullet"));  // one table
    EXPECT_EQ(Physics::kIgnoreRaycastLayer, Layers::NameToLayer("Ignore Raycast"));
}

TEST_F(LayerNames, EntityLayersReadNamesOrNumbers) {
    struct Case {
        const char* name;
        const char* value;
        int expected;
        const char* error;  // in the log, or null
    };
    // The values are raw JSON, so a name carries its own quotes and a number doesn't. In the three
    // bad cases the entity still loads and its layer is 0.
    const Case cases[] = {
        {"name", R"("Bullet")", 9, nullptr},
        {"number", "11", 11, nullptr},
        {"unknown name", R"("Nope")", 0, "no layer named \"Nope\""},
        {"out of range", "40", 0, "layer 40 is not 0 to 31"},
        {"wrong kind", "true", 0, "expected a layer name or number"},
    };
    for (const Case& c : cases) {
        // Every case loads an entity called "E", so without a reset the lookup by name could
        // return the one from an earlier case.
        World::Reset();
        LogCapture log;
        Entity* e = Load(std::string(R"({"name": "E", "layer": )") + c.value + "}");
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->layer, c.expected) << c.name;
        if (c.error)
            EXPECT_TRUE(log.Contains(c.error)) << c.name;
        else
            EXPECT_EQ(log.Count(LogLevel::Error), 0u) << c.name;
    }
}

TEST_F(LayerNames, MasksAndLayerFieldsReadNamesOrNumbers) {
    const int item = Layers::NameToLayer("Item"), ground = Layers::NameToLayer("Ground");
    LogCapture log;
    Entity* e = Load(R"({"name": "E", "components": [
        {"type": "Camera", "cullingMask": ["Default", "Item"]},
        {"type": "PointerRaycaster", "eventMask": -33},
        {"type": "Test.GroundProbe", "groundLayer": "Ground", "hits": ["Ground", "Nope", 3]}]})");
    ASSERT_NE(e, nullptr);
    // A list of names becomes one bit per layer: Default is layer 0 and gives 1, and Item adds its
    // own bit.
    EXPECT_EQ(e->GetComponent<Camera>()->cullingMask, 1 | (1 << item));
    EXPECT_TRUE(e->GetComponent<Camera>()->DrawsLayer(item));
    EXPECT_FALSE(e->GetComponent<Camera>()->DrawsLayer(ground));
    // -33 is ~(1 << 5), every bit but bit 5. A mask given as a number must arrive unchanged, even
    // a negative one.
    EXPECT_EQ(e->GetComponent<PointerRaycaster>()->eventMask, -33);
    auto* probe = e->GetComponent<GroundProbe>();
    EXPECT_EQ(probe->groundLayer, ground);
    // Names and numbers may be mixed in one list, and a bad entry costs only its own bit.
    EXPECT_EQ(probe->hits, (1 << ground) | (1 << 3));  // the unknown name is reported and left out
    EXPECT_TRUE(log.Contains("no layer named \"Nope\""));
    // A copy keeps them.
    Entity* copy = Entity::Instantiate(*e);
    EXPECT_EQ(copy->GetComponent<GroundProbe>()->hits, probe->hits);
    EXPECT_EQ(copy->GetComponent<Camera>()->cullingMask, 1 | (1 << item));
}

TEST_F(LayerNames, ARenamedLayerIsReadByItsNewNameUntilTheWorldIsReset) {
    // The name is set before the scene is loaded, because the text is turned into a number during
    // the load.
    Layers::SetLayerName(20, "Portal");
    LogCapture log;
    Entity* e = Load(R"({"name": "E", "layer": "Portal"})");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->layer, 20);
    World::Reset();
    // After the reset the lookup fails in both directions: -1 for a name that isn't in the table
    // and an empty text for a layer without a name.
    EXPECT_EQ(Layers::NameToLayer("Portal"), -1);
    EXPECT_EQ(Layers::LayerToName(20), "");
}

}  // namespace
