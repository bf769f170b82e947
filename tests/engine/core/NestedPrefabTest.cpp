// A template whose fields name other templates ({"prefab": ...}), as a manager names the players it copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Prefabs.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Holds the reference under test: in the data, part names another template by its path instead of
// an entity id.
struct PartMaker : Component {
    Ref<Entity> part;
};

ZP_COMPONENT(PartMaker, "Test.PartMaker") {
    type.Field("part", &PartMaker::part);
}

class NestedPrefabs : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The data path is shared by the whole process, so the old one is saved before it is
        // replaced and put back in TearDown.
        assetsBefore = Application::dataPath();
        Write("Part", R"({"entities": [{"name": "Part"}]})");
        Write("Maker", R"({"entities": [{"name": "Maker", "components": [
            {"type": "Test.PartMaker", "part": {"prefab": "Prefabs/Test/Part"}}], "children": [{"name": "Arm"}]}]})");
        Application::SetDataPath((dataDir / "assets").string());
    }
    void TearDown() override {
        Application::SetDataPath(assetsBefore);
        EngineTest::TearDown();
    }
    // Writes one template file under the path that "Prefabs/Test/<name>" leads to once the data
    // path points at the test's assets folder.
    void Write(const std::string& name, const char* json) {
        auto dir = dataDir / "assets" / "Prefabs" / "Test";
        std::filesystem::create_directories(dir);
        FILE* f = std::fopen((dir / (name + ".json")).c_str(), "w");
        std::fputs(json, f);
        std::fclose(f);
    }
    std::string assetsBefore;
};

TEST_F(NestedPrefabs, TemplateNamingAnotherLoadsAndKeepsItsOwnRoot) {
    LogCapture log;
    Entity* maker = Prefabs::Load("Prefabs/Test/Maker");
    // On failure the first captured log line is shown, as it gives the reason for the null.
    ASSERT_NE(maker, nullptr) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // Part is loaded while Maker is being read; the result must still be Maker's root and not the
    // inner one.
    EXPECT_EQ(maker->name(), "Maker");
    Entity* part = Prefabs::Load("Prefabs/Test/Part");
    ASSERT_NE(part, nullptr);
    // Loading the same path again gives the same entity, so the field and this call can be
    // compared by pointer.
    EXPECT_EQ(maker->GetComponent<PartMaker>()->part.Get(), part);
    Entity* copy = Entity::Instantiate(*maker);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<PartMaker>()->part.Get(), part);  // still the template, not copied along
}

}  // namespace
