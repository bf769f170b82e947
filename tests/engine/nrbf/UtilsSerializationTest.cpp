// Save files and shipped data through Nubrisk::Utils, and the shipped data files themselves.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "gestures/RecognizerData.h"
#include "sdk/GameConfig.h"
#include "sdk/TrackingEvent.h"
#include "sdk/UtilsSerialization.h"
#include "tests/support/EngineFixture.h"

namespace {

using Nubrisk::GameConfig;
using Nubrisk::SDK::TrackingEvent;
namespace Utils = Nubrisk::Utils;

// An empty component: LoadShipped needs one because StartRoutine is called on a component.
struct Host : engine::Component {};

// Binary mode keeps line ends as they are stored. A path that can't be opened gives an empty
// vector rather than an error, so in the comparisons below a missing file shows up as a mismatch.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives the tests a world with a scene and a Host to run coroutines on. Tests that work on files
// use the base fixture's dataDir directly, while LoadShipped goes through the coroutine.
class UtilsSerialization : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::World::Get().scenes().CreateScene("Test");
        host = engine::Entity::Create("Host")->AddComponent<Host>();
    }

    // Runs GetStreamingAssetData<T> to its end; the record when the callback was called.
    template <class T>
    std::optional<T> LoadShipped(const std::string& path) {
        std::optional<T> got;
        // The callback writes to a local by reference, so the routine has to end within the three
        // frames run below. If it doesn't call back in that time, the result stays nullopt, which
        // the failure test relies on.
        host->StartRoutine(Utils::GetStreamingAssetData<T>(path, [&got](const T& data) { got = data; }));
        Frames(3);
        return got;
    }

    Host* host = nullptr;
};

TEST_F(UtilsSerialization, SavesAndLoadsThroughThePersistentFolder) {
    // One record has no value and the other has "3.25", so the round trip covers both states of
    // the optional field.
    const std::vector<TrackingEvent> events = {{"open", std::nullopt, 1, "s", "localConfig", "1.0-1"},
                                               {"loading_end", "3.25", 2, "s", "localConfig", "1.0-1"}};
    engine::LogCapture log;
    ASSERT_TRUE(Utils::SaveFile(events, "tracking.bin", "   "));  // blank folder: the persistent one
    EXPECT_TRUE(std::filesystem::exists(dataDir / "tracking.bin"));
    EXPECT_EQ(Utils::LoadFile<std::vector<TrackingEvent>>("tracking.bin"), events);
    EXPECT_EQ(Utils::LoadFileFullPath<std::vector<TrackingEvent>>((dataDir / "tracking.bin").string()),
              events);

    // Saving again replaces the file whole.
    ASSERT_TRUE(Utils::SaveFile(std::vector<TrackingEvent>{events[1]}, "tracking.bin"));
    // Expecting exactly one record rules out a save that appends to the two written before.
    EXPECT_EQ(Utils::LoadFile<std::vector<TrackingEvent>>("tracking.bin"),
              std::vector<TrackingEvent>{events[1]});
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(UtilsSerialization, AFailedSaveIsLoggedAndReported) {
    engine::LogCapture log;
    // The parent folders don't exist and the save is expected not to make them. The failure comes
    // back as false plus a log line, not as an exception.
    EXPECT_FALSE(Utils::SaveFile(GameConfig{}, "save.bin", (dataDir / "no" / "such" / "folder").string()));
    EXPECT_TRUE(log.Contains("[Exception Catched]")) << (log.Lines().empty() ? "" : log.Lines()[0].text);
}

TEST_F(UtilsSerialization, LoadFailuresReachTheCaller) {
    ASSERT_TRUE(Utils::SaveFile(GameConfig{}, "save.bin"));
    const std::vector<uint8_t> whole = ReadFile(dataDir / "save.bin");
    // The first 100 bytes of a good save begin like a real stream and then stop inside it. The
    // stream is a temporary, so it is closed and flushed before the loads below.
    std::ofstream(dataDir / "cut.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data()), 100);

    // Unlike saving, loading throws: a file that isn't there and bytes that can't be decoded both
    // reach the caller as exceptions.
    EXPECT_THROW(Utils::LoadFile<GameConfig>("missing.bin"), std::runtime_error);
    EXPECT_THROW(Utils::LoadFile<GameConfig>("cut.bin"), engine::nrbf::Error);
    EXPECT_THROW(Utils::LoadFile<RecognizerData>("save.bin"), engine::nrbf::Error);  // another class
    EXPECT_THROW(Utils::ConvertByteArrayToSerializeObject<GameConfig>({}), engine::nrbf::Error);
}

TEST_F(UtilsSerialization, ShippedConfigurationLoadsAsTheGameReadsIt) {
    const std::optional<GameConfig> config =
        LoadShipped<GameConfig>("assets/StreamingAssets/Config/data.bin");
    // These checks stop the test before an empty optional or an empty list is dereferenced.
    ASSERT_TRUE(config.has_value());
    ASSERT_TRUE(config->levelsData.has_value());
    ASSERT_FALSE(config->levelsData->empty());
    EXPECT_EQ(config->levelsData->front(), "RidgeGlide_1");
    EXPECT_EQ(config->cfgId, "localConfig");
    EXPECT_EQ(config->adsFrequencyDef, AdsFrequencyDef{});
}

TEST_F(UtilsSerialization, ShippedDataFailuresAreLoggedWithoutCallback) {
    struct Case {
        const char* name;
        std::string path;
    };
    const std::filesystem::path empty = dataDir / "empty.bin";
    // An ofstream doesn't create folders, so the folder must exist before the empty file is made
    // in it.
    std::filesystem::create_directories(dataDir);
    std::ofstream(empty).close();
    // numbers.dat is a well-formed stream, but it holds a RecognizerData, so this case fails on
    // the type and not on damaged bytes.
    const Case cases[] = {
        {"missing file", "assets/StreamingAssets/Config/none.bin"},
        {"empty file", empty.string()},
        {"a record of another class", "assets/StreamingAssets/numbers.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps one case's messages from satisfying the next.
        engine::LogCapture log;
        EXPECT_FALSE(LoadShipped<GameConfig>(c.path).has_value());
        EXPECT_TRUE(log.Contains("[Nubrisk]"));
        EXPECT_GE(log.Count(engine::LogLevel::Error), 1u);
    }
}

// The committed binaries must be what the build makes of their sources (zombie-data writes exactly this).
TEST(ShippedData, MatchesItsSources) {
    std::ifstream json("assets/source/config.json");
    // The arguments are no callback, exceptions on and comments allowed in the JSON. The ordered
    // type keeps keys in file order, which matters when the result is compared byte for byte.
    const auto config = nlohmann::ordered_json::parse(json, nullptr, true, true).get<GameConfig>();
    EXPECT_EQ(ReadFile("assets/StreamingAssets/Config/data.bin"), engine::nrbf::Serialize(config))
        << "rebuild: the shipped data.bin is older than assets/source/config.json";
    for (const char* name : {"numbers", "recognizer"}) {
        const std::string source = std::string("assets/source/") + name + ".txt";
        if (!std::filesystem::exists(source)) continue;
        const std::vector<uint8_t> text = ReadFile(source);
        RecognizerData data;
        data.Content.assign(text.begin(), text.end());
        // Line ends are normalised before comparing: "a\r\nb" becomes "a\nb\n", while an empty
        // source stays empty. Without this, a checkout with other line ends would look like
        // changed data.
        std::erase(data.Content, '\r');
        if (!data.Content.empty() && data.Content.back() != '\n') data.Content.push_back('\n');
        EXPECT_EQ(ReadFile(std::string("assets/StreamingAssets/") + name + ".dat"),
                  engine::nrbf::Serialize(data))
            << "rebuild: the shipped " << name << ".dat is older than " << source;
    }
}

}  // namespace
