// The engine's enumerations read by the names data made for Unity uses, and by the same numbers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Checks how enumeration fields are read from and written to scene JSON. Each check builds a
// one-entity scene as text, loads it through the scene manager, and has the field's registered
// writer turn the loaded value back into JSON. A name and its number must both come back as the
// name, while a value the enumeration lacks must log an error and leave the default. World::Reset
// between loads discards the previous scene's entity.
class EnumNames : public EngineTest {
protected:
    // Loads one component of `type` with `field` set to `value` (JSON text) on an entity named "Thing" and
    // returns the field as the component writes it back.
    nlohmann::json LoadAndWrite(const std::string& type, const std::string& field, const std::string& value) {
        // The value is pasted in as raw JSON, so a name must arrive with its own quotes and a
        // number without them: "\"Filled\"" or "3".
        std::string json = R"({"entities": [{"name": "Thing", "components": [{"type": ")" + type + R"(", ")" +
                           field + R"(": )" + value + "}]}]}";
        Scene* scene = World::Get().scenes().LoadSceneFromText("Enums", json);
        // A failed load gives JSON null, which equals none of the expected names.
        if (!scene) return nullptr;
        Entity* e = scene->GetRootEntities()[0];
        // The entity may hold other components than the one asked for, so the match is by
        // registered type name.
        for (const auto& c : e->components())
            if (c->GetTypeInfo()->name == type) {
                nlohmann::json j;
                // The field must be registered on the type, as the lookup's result is used
                // directly.
                c->GetTypeInfo()->FindField(field)->write(*c, j);
                return j;
            }
        return nullptr;
    }
};

TEST_F(EnumNames, EachNameReadsAsItsNumberAndEachNumberWritesAsItsName) {
    struct Case {
        const char* type;
        const char* field;
        const char* name;
        int number;  // as Unity numbers it
    };
    // The same name or field can belong to several types, so a row is identified by its type too:
    // "alignment" on Text has MiddleCenter as 4, while on LineRenderer it has View as 0.
    const Case cases[] = {
        {"Canvas", "renderMode", "ScreenSpaceOverlay", 0},
        {"Canvas", "renderMode", "ScreenSpaceCamera", 1},
        {"Canvas", "renderMode", "WorldSpace", 2},
        {"Canvas", "uiScaleMode", "ConstantPixelSize", 0},
        {"Canvas", "uiScaleMode", "ScaleWithScreenSize", 1},
        {"Image", "imageType", "Simple", 0},
        {"Image", "imageType", "Filled", 3},
        {"Image", "fillMethod", "Horizontal", 0},
        {"Image", "fillMethod", "Vertical", 1},
        {"Image", "fillMethod", "Radial360", 4},
        {"SpriteRenderer", "drawMode", "Simple", 0},
        {"SpriteRenderer", "drawMode", "Filled", 3},
        {"SpriteRenderer", "fillMethod", "Radial360", 4},
        {"Button", "transition", "None", 0},
        {"Button", "transition", "ColorTint", 1},
        {"Text", "alignment", "UpperLeft", 0},
        {"Text", "alignment", "UpperCenter", 1},
        {"Text", "alignment", "MiddleLeft", 3},
        {"Text", "alignment", "MiddleCenter", 4},
        {"Text", "alignment", "LowerRight", 8},
        {"Text", "horizontalOverflow", "Wrap", 0},
        {"Text", "horizontalOverflow", "Overflow", 1},
        {"LayoutGroup", "axis", "Horizontal", 0},
        {"LayoutGroup", "childAlignment", "LowerCenter", 7},
        {"Camera", "clearFlags", "Skybox", 1},
        {"Camera", "clearFlags", "SolidColor", 2},
        {"Camera", "clearFlags", "Depth", 3},
        {"Camera", "clearFlags", "Nothing", 4},
        {"Rigidbody2D", "bodyType", "Dynamic", 0},
        {"Rigidbody2D", "bodyType", "Kinematic", 1},
        {"Rigidbody2D", "bodyType", "Static", 2},
        {"ParticleSystem", "simulationSpace", "Local", 0},
        {"ParticleSystem", "simulationSpace", "World", 1},
        {"ParticleSystem", "shape", "Sphere", 1},
        {"ParticleSystem", "shape", "Cone", 3},
        {"ParticleSystem", "shape", "Circle", 5},
        {"ParticleSystemRenderer", "renderMode", "Billboard", 0},
        {"ParticleSystemRenderer", "renderMode", "Stretch", 1},
        {"ParticleSystemRenderer", "renderMode", "HorizontalBillboard", 2},
        {"LineRenderer", "alignment", "View", 0},
        {"LineRenderer", "alignment", "TransformZ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field + " " + c.name);
        // Made anew for each row, so the error count below covers just this row's two loads.
        LogCapture log;
        // Compared as JSON texts: g++ 12 at -O3 warns falsely inside json == const char*.
        const std::string quoted = "\"" + std::string(c.name) + "\"";
        EXPECT_EQ(LoadAndWrite(c.type, c.field, quoted).dump(), quoted);
        World::Reset();
        // The number goes in unquoted and the name must come out: for Image.imageType, 3 is
        // written back as "Filled".
        EXPECT_EQ(LoadAndWrite(c.type, c.field, std::to_string(c.number)).dump(), quoted);
        World::Reset();
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    }
}

TEST_F(EnumNames, AnUnknownNameIsALoadErrorNamingTheFieldAndKeepsTheDefault) {
    LogCapture log;
    // "Overlay" is just the tail of ScreenSpaceOverlay, so this also shows that a partial name is
    // not accepted. The field keeps its default, which is written back by its full name.
    EXPECT_EQ(LoadAndWrite("Canvas", "renderMode", R"("Overlay")"), "ScreenSpaceOverlay");
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(
        log.Contains(R"(Thing/Canvas.renderMode: unknown RenderMode "Overlay" (one of ScreenSpaceOverlay, )"
                     R"(ScreenSpaceCamera, WorldSpace))"))
        << log.Lines().front().text;
    // Empties the capture so that the next check cannot be met by messages from the first load.
    log.Clear();
    World::Reset();
    // The bodyType numbers in the table above end at 2, so 7 matches none and the default Dynamic
    // stays. The message for a number names the enumeration type and the entity, component and
    // field it was read for.
    EXPECT_EQ(LoadAndWrite("Rigidbody2D", "bodyType", "7"), "Dynamic");
    EXPECT_TRUE(log.Contains("Thing/Rigidbody2D.bodyType: 7 is no RigidbodyType2D"));
}

}  // namespace
