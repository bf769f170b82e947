// A level changes parts of a template's copy by path: a component field, a hidden part, a moved part.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Prefabs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// text starts as "sign", so a copy that no override touched can be told from one that was changed.
// anchor lets an override point at an entity outside the template.
struct Label : Component {
    std::string text = "sign";
    Ref<Entity> anchor;
};

ZP_COMPONENT(Label, "Test.Label") {
    type.Field("text", &Label::text);
    type.Field("anchor", &Label::anchor);
}

// Body has two children so that one can be hidden while the other is renamed and moved. The Label
// on Board is given no text, so an untouched copy reads "sign".
constexpr const char* kSign = R"({"entities": [{"name": "Sign", "children": [
    {"name": "Body", "children": [{"name": "Hat"}, {"name": "Cap"}]},
    {"name": "Board", "components": [{"type": "Test.Label"}]}]}]})";

class PrefabOverrides : public EngineTest {
protected:
    // The data path is pointed at the test's own folder, so the prefab name "Prefabs/Test/Sign"
    // leads to the Sign.json written here. The file is closed before any test loads it, as its
    // text may sit in the stream's buffer until then.
    void SetUp() override {
        EngineTest::SetUp();
        assetsBefore = Application::dataPath();
        auto dir = dataDir / "assets" / "Prefabs" / "Test";
        std::filesystem::create_directories(dir);
        FILE* f = std::fopen((dir / "Sign.json").c_str(), "w");
        std::fputs(kSign, f);
        std::fclose(f);
        Application::SetDataPath((dataDir / "assets").string());
    }
    // The data path is static and outlives the fixture, so it is put back for the tests that
    // follow.
    void TearDown() override {
        Application::SetDataPath(assetsBefore);
        EngineTest::TearDown();
    }
    // The overrides text is pasted into the scene as raw JSON, which lets a caller pass something
    // that is not an array. The roots keep the order of the text: Marker is 0, Sign7 is 1 and
    // Plain is 2, so index 1 is the copy with the overrides. The result is null if no scene comes
    // back.
    Entity* LoadSign(const std::string& overrides) {
        std::string json = R"({"entities": [{"name": "Marker", "id": 9},
            {"name": "Sign7", "prefab": "Prefabs/Test/Sign", "overrides": )" +
                           overrides + "}, " + R"({"name": "Plain", "prefab": "Prefabs/Test/Sign"}]})";
        Scene* scene = World::Get().scenes().LoadSceneFromText("Level", json);
        return scene ? scene->GetRootEntities()[1] : nullptr;
    }
    std::string assetsBefore;
};

TEST_F(PrefabOverrides, PartsOfACopyChangeByPathAndTheTemplateStaysAsItWas) {
    LogCapture log;
    // The reference to id 9 names Marker, which stands in the level and not in the template, so it
    // must resolve across that border. The last override renames Cap, and from then on the part is
    // found as Body/Crown.
    Entity* sign = LoadSign(R"([
        {"path": "Body/Hat", "active": false},
        {"path": "Board", "components": [{"type": "Test.Label", "override": true, "text": "7", "anchor": {"ref": 9}}]},
        {"path": "Body/Cap", "id": 4, "name": "Crown", "position": [0, 2, 0]}])");
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_FALSE(sign->Find("Body/Hat")->activeSelf());
    Label* label = sign->Find("Board")->GetComponent<Label>();
    EXPECT_EQ(label->text, "7");
    ASSERT_TRUE(label->anchor);
    EXPECT_EQ(label->anchor->name(), "Marker");
    EXPECT_EQ(sign->Find("Board")->GetComponents<Label>().size(), 1u);  // changed, not added
    Entity* crown = sign->Find("Body/Crown");
    ASSERT_NE(crown, nullptr);
    EXPECT_EQ(crown->transform().localPosition, Vector3(0, 2, 0));

    // The other copy and the template itself are untouched.
    Entity* plain = sign->scene()->GetRootEntities()[2];
    EXPECT_TRUE(plain->Find("Body/Hat")->activeSelf());
    EXPECT_EQ(plain->Find("Board")->GetComponent<Label>()->text, "sign");
    // The template is fetched again after the level was built: had an override written through to
    // it, the text would be "7" and Cap would be gone under its old name.
    EXPECT_EQ(Prefabs::Load("Prefabs/Test/Sign")->Find("Board")->GetComponent<Label>()->text, "sign");
    EXPECT_NE(Prefabs::Load("Prefabs/Test/Sign")->Find("Body/Cap"), nullptr);
}

TEST_F(PrefabOverrides, BadOverridesAreLoadErrorsThatNameThem) {
    // Pairs the raw overrides value with a piece of the error line it must cause.
    struct Case {
        const char* overrides;
        const char* error;
    };
    const Case cases[] = {
        {R"([{"path": "Body/Beret", "active": false}])", R"(Sign7 has no part "Body/Beret" to override)"},
        {R"([{"path": "", "active": false}])", R"(Sign7 has no part "" to override)"},
        {R"([{"active": false}])", R"(an override of Sign7 has no "path")"},
        {R"({"path": "Body"})", R"("overrides" of Sign7 is not an array)"},
        {R"([{"path": "Body", "components": [{"type": "Test.Label", "override": true}]}])",
         "Body has no Test.Label to override"},
        {R"([{"path": "Board", "children": [{"name": "Extra"}]}])", "an override cannot add children"},
    };
    // A bad override costs one error but not the entity: Sign7 is still built. The log capture is
    // made anew each round so that the count of one belongs to this case, and the reset drops the
    // level before the next case loads its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overrides);
        LogCapture log;
        Entity* sign = LoadSign(c.overrides);
        ASSERT_NE(sign, nullptr);
        EXPECT_TRUE(log.Contains(c.error));
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(sign->Find("Body/Hat")->activeSelf());  // nothing else was changed
        World::Reset();
    }
}

// Loose has its own children but no prefab, so its overrides are refused even though the path
// "Hat" would match. On a component, "existing" is read as an ordinary field name, which
// Test.Label does not have.
TEST_F(PrefabOverrides, OverridesNeedAPrefabAndExistingIsNoLongerAnAlias) {
    LogCapture log;
    World::Get().scenes().LoadSceneFromText("Level", R"({"entities": [
        {"name": "Loose", "children": [{"name": "Hat"}], "overrides": [{"path": "Hat", "active": false}]},
        {"name": "Copy", "prefab": "Prefabs/Test/Sign", "children": [
           {"name": "Sticker", "components": [{"type": "Test.Label", "existing": true}]}]}]})");
    EXPECT_TRUE(log.Contains(R"("overrides" of Loose need a "prefab" to change)"));
    EXPECT_TRUE(log.Contains("Sticker/Test.Label: type Test.Label has no field existing"));
}

}  // namespace
