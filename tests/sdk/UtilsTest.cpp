/*
 * Checks the SDK's helper functions in groups: files, JSON and Base64, times and dates, routines,
 * lists and entities, and geometry. Most tests call a helper directly and compare its result, with
 * the refused or empty inputs beside the ordinary ones. Helpers that work over several frames are
 * started as routines on a Host component, and the test then steps frames to let them finish.
 * Where a helper reports trouble through the log, a LogCapture has to exist before the call. The
 * fixture gives each test a scene to create entities in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "sdk/Utils.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
namespace Utils = Nubrisk::Utils;
using Nubrisk::JsonHelper;

namespace {

// Serves as the nested object in Body and as a small array element. The macro names the fields
// that take part in the JSON.
struct Inner {
    float v = 0;
    NUBRISK_JSON_RECORD(Inner, v)
};

struct Body {
    std::string name;
    // Written as an empty string when unset, while a null that is read leaves it unset. The two
    // directions are therefore not mirror images.
    std::optional<std::string> missing;
    float ratio = 0;
    int count = 0;
    std::vector<std::string> tags;
    Inner inner;
    NUBRISK_JSON_RECORD(Body, name, missing, ratio, count, tags, inner)
};

// Has no behaviour of its own; it gives the tests a component on which routines can be started.
struct Host : Component {};

class UtilsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::Get().scenes().CreateScene("Test");
    }
    // Creates the parent folders first, since opening a stream does not. Binary mode keeps zero
    // bytes and line ends as given.
    void WriteFile(const std::filesystem::path& path, std::string_view content) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
};

TEST_F(UtilsTest, SaveFilesExistAndDeleteOnlyWhenPresent) {
    LogCapture log;
    EXPECT_FALSE(Utils::IsSaveFileExist("tracking.bin"));
    // Deleting a file that is not there answers false and logs nothing, so callers need no check
    // beforehand.
    EXPECT_FALSE(Utils::DeleteSaveFile("tracking.bin"));
    EXPECT_TRUE(log.Lines().empty());
    WriteFile(dataDir / "tracking.bin", "queue");
    EXPECT_TRUE(Utils::IsSaveFileExist("tracking.bin"));
    EXPECT_TRUE(Utils::DeleteSaveFile("tracking.bin"));
    EXPECT_FALSE(std::filesystem::exists(dataDir / "tracking.bin"));
}

// The two readers report a missing file differently: the text form gives an empty string, the data
// form an empty optional. An empty text alone does not tell a missing file from an empty one.
TEST_F(UtilsTest, WholeFileReadsAnswerEmptyForAMissingFile) {
    EXPECT_EQ(Utils::LoadTextFile((dataDir / "none.txt").string()), "");
    EXPECT_FALSE(Utils::LoadDataFile((dataDir / "none.bin").string()).has_value());
    // The length is passed because a string built from the literal alone would end at the zero
    // byte and lose the b.
    WriteFile(dataDir / "some.bin", std::string("a\0b", 3));
    EXPECT_EQ(Utils::LoadTextFile((dataDir / "some.bin").string()), std::string("a\0b", 3));
    EXPECT_EQ(Utils::LoadDataFile((dataDir / "some.bin").string()), (std::vector<uint8_t>{'a', 0, 'b'}));
}

TEST_F(UtilsTest, ShippedDataArrivesOnALaterFrameAndAFailedReadStillCallsBack) {
    // The data path is shared by the whole process, so the old value is kept and put back once the
    // reads are done.
    std::string saved = Application::dataPath();
    Application::SetDataPath(dataDir.string());
    WriteFile(dataDir / "StreamingAssets" / "Localizations" / "EN.txt", "UI_LEVEL=LEVEL {0}");
    Host* host = Entity::Create("Host")->AddComponent<Host>();
    std::vector<std::string> texts;
    std::vector<size_t> sizes;
    host->StartRoutine(Utils::GetStreamingAssetText("Localizations/EN.txt",
                                                    [&](const std::string& t) { texts.push_back(t); }));
    // This file does not exist. The callback still runs, with an empty buffer, which is why sizes
    // ends up holding one 0.
    host->StartRoutine(Utils::GetStreamingAssetData(
        "cp_def_img.bin", [&](const std::vector<uint8_t>& b) { sizes.push_back(b.size()); }));
    // The exception from this callback ends up in the log, and the other two routines still
    // deliver their results.
    host->StartRoutine(Utils::GetStreamingAssetText(
        "Localizations/EN.txt", [](const std::string&) { throw std::runtime_error("bad table"); }));
    // Starting the routines has called nothing yet; the results come with the frames below.
    EXPECT_TRUE(texts.empty());
    LogCapture log;
    Frames(2);
    Application::SetDataPath(saved);
    EXPECT_EQ(texts, (std::vector<std::string>{"UI_LEVEL=LEVEL {0}"}));
    EXPECT_EQ(sizes, (std::vector<size_t>{0}));
    EXPECT_TRUE(log.Contains("cp_def_img.bin could not be read"));
    EXPECT_TRUE(log.Contains("[Nubrisk]bad table"));
}

// The text is compared character by character, so field order, spacing and number format all
// count. The float 0.1f has to appear as 0.1 and not as its double expansion 0.10000000149.
TEST_F(UtilsTest, RequestBodyIsCompactJsonInDeclarationOrder) {
    Body body{"zombie", std::nullopt, 0.1f, 3, {"a", "b"}, {1.5f}};
    auto bytes = Utils::GetBodyRawFromSerializeClass(body);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              R"({"name":"zombie","missing":"","ratio":0.1,"count":3,"tags":["a","b"],"inner":{"v":1.5}})");
}

TEST_F(UtilsTest, JsonArraysRoundTripAndMalformedTextThrows) {
    EXPECT_TRUE(JsonHelper::getJsonArray<Inner>("[]").empty());
    // Neither item lists all fields of Body, so absent ones must be accepted.
    auto items = JsonHelper::getJsonArray<Body>(R"([{"name":"a","count":2},{"name":"b","missing":null}])");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].count, 2);
    EXPECT_EQ(items[1].name, "b");
    EXPECT_FALSE(items[1].missing.has_value());
    // A whole float keeps its decimal point: 2 is written as 2.0.
    EXPECT_EQ(JsonHelper::getString(std::vector<Inner>{{0.5f}, {2}}), R"([{"v":0.5},{"v":2.0}])");
    EXPECT_EQ(JsonHelper::getString(std::vector<Inner>{}), "[]");
    EXPECT_ANY_THROW(JsonHelper::getJsonArray<Inner>("[{\"v\": 1"));
}

TEST_F(UtilsTest, Base64DecodesToTextAndRejectsWhatIsNotBase64) {
    EXPECT_EQ(Utils::DecodeBase64("aHR0cHM6Ly9hcGkuZXhhbXBsZS5jb20v"), "https://api.example.com/");
    EXPECT_EQ(Utils::DecodeBase64("YQ=="), "a");
    // The line break after the last group is skipped.
    EXPECT_EQ(Utils::DecodeBase64("YWI=\n"), "ab");
    EXPECT_EQ(Utils::DecodeBase64(""), "");
    // Three characters do not fill a group of four, so the text is refused even though its padding
    // is at the end.
    EXPECT_THROW(Utils::DecodeBase64("YQ="), std::invalid_argument);
    EXPECT_THROW(Utils::DecodeBase64("Y!=="), std::invalid_argument);
}

// Padding may only complete the last group of four. In QQ== each Q stands for 16, or 010000; the
// first eight of the twelve bits are 01000001, the letter A, and the remaining four are dropped.
TEST_F(UtilsTest, Base64PaddingOnlyAtTheEnd) {
    struct Case {
        const char* name;
        const char* text;
        const char* decoded;  // nullptr: refused
    };
    const Case cases[] = {
        {"two pad characters", "QQ==", "A"},
        {"one pad character", "QUI=", "AB"},
        {"no padding", "QUJD", "ABC"},
        {"pad split by white space", "QQ=\n=", "A"},
        {"pad inside the last quantum", "QQ=A", nullptr},
        {"pad first", "=AAA", nullptr},
        {"pad in the middle of the text", "QQ==QQ==", nullptr},
        {"three pad characters", "Q===", nullptr},
        {"only padding", "====", nullptr},
        {"pad after one character", "Q=AA", nullptr},
    };
    for (auto& c : cases) {
        if (c.decoded)
            EXPECT_EQ(Utils::DecodeBase64(c.text), c.decoded) << c.name;
        else
            EXPECT_THROW(Utils::DecodeBase64(c.text), std::invalid_argument) << c.name;
    }
}

// Seconds are cut, not rounded, so 59.9 gives 0:59. From 3600 on an hour field appears and the
// minutes get two digits: 3725 is 3600 + 2 * 60 + 5, so 1:02:05. Negative input counts as 0.
TEST_F(UtilsTest, DurationText) {
    const std::pair<double, const char*> cases[] = {{59.9, "0:59"}, {3725, "1:02:05"}, {0, "0:00"},
                                                    {600, "10:00"}, {3600, "1:00:00"}, {86399, "23:59:59"},
                                                    {-3, "0:00"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(Utils::GetTimeString(seconds), text) << seconds;
}

TEST_F(UtilsTest, DatesFormatAndParseOnlyTheirExactForm) {
    // The half second does not show in the text. The expected strings are in UTC, so the result
    // must not depend on the machine's time zone.
    Utils::DateTime t = Utils::ConvertTimestampToDateTime(1700000000.5);
    EXPECT_EQ(Utils::ConvertDateTimeToString(t), "11/14/2023 22:13:20");
    EXPECT_EQ(Utils::ConvertDateTimeToShortDateString(Utils::ConvertTimestampToDateTime(0)), "01/01/1970");
    Utils::DateTime parsed;
    ASSERT_TRUE(Utils::TryParseDateTimeExact("02/29/2024 07:05:09", parsed));
    EXPECT_EQ(Utils::ConvertDateTimeToString(parsed), "02/29/2024 07:05:09");
    ASSERT_TRUE(Utils::TryParseShortDateString("12/31/1999", parsed));
    EXPECT_EQ(Utils::ConvertDateTimeToString(parsed), "12/31/1999 00:00:00");
    // Each entry breaks the form in one way: a day or month that does not exist, a missing leading
    // zero, hour 24, trailing text, other separators, or no text at all.
    for (const char* bad : {"02/30/2024 00:00:00", "13/01/2024 00:00:00", "1/01/2024 00:00:00",
                            "01/01/2024 24:00:00", "01/01/2024 00:00:00Z", "01-01-2024 00:00:00", ""})
        EXPECT_FALSE(Utils::TryParseDateTimeExact(bad, parsed)) << bad;
    // 2023 is not a leap year, whereas the same day of 2024 parsed above.
    EXPECT_FALSE(Utils::TryParseShortDateString("02/29/2023", parsed));
}

TEST_F(UtilsTest, DelayRunCallsBackAfterGameTimeUnlessItsHostIsDeactivated) {
    Host* host = Entity::Create("Host")->AddComponent<Host>();
    Host* other = Entity::Create("Other")->AddComponent<Host>();
    int called = 0, cancelled = 0;
    host->StartRoutine(Utils::DelayRun(0.5f, [&] { ++called; }));
    other->StartRoutine(Utils::DelayRun(0.5f, [&] { ++cancelled; }));
    host->StartRoutine(Utils::DelayRun(0.1f, nullptr));  // no callback: just ends
    // 20 frames of 0.02 s make 0.4 s, short of the 0.5 s delay. The ten frames after the
    // deactivation bring it to 0.6 s, so just the host that is still active gets its call.
    Frames(20, 0.02f);
    EXPECT_EQ(called, 0);
    other->entity().SetActive(false);
    Frames(10, 0.02f);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(cancelled, 0);
}

TEST_F(UtilsTest, SwapsExchangeInPlaceAndRefuseIndicesOutsideTheList) {
    std::vector<int> list{1, 2, 3};
    Utils::Swap(list, 0, 2);
    EXPECT_EQ(list, (std::vector<int>{3, 2, 1}));
    // The address comparison shows that the result is the caller's own list and not a copy.
    EXPECT_EQ(&Utils::SwapIList(list, 1, 2), &list);
    EXPECT_EQ(list, (std::vector<int>{3, 1, 2}));
    EXPECT_THROW(Utils::Swap(list, 0, 3), std::out_of_range);
    // A negative index has to be caught as such. Position 3 is equally outside, being one past the
    // last of three elements.
    EXPECT_THROW(Utils::Swap(list, -1, 0), std::out_of_range);
}

TEST_F(UtilsTest, RemovingChildrenAtOnceOrAtTheEndOfTheFrame) {
    Entity* parent = Entity::Create("Parent");
    for (int i = 0; i < 3; ++i) Entity::Create("Child", parent);
    Utils::RemoveAllChildren(parent);
    EXPECT_EQ(parent->childCount(), 0u);

    // A Ref turns false once its entity is destroyed, so it can be tested after the frame, when a
    // raw pointer could not.
    std::vector<Ref<Entity>> later;
    for (int i = 0; i < 3; ++i) later.emplace_back(Entity::Create("Child", parent));
    // With false the children are deactivated at once but stay alive until the frame ends.
    Utils::RemoveAllChildren(parent, false);
    for (auto& child : later) EXPECT_FALSE(child->activeSelf());
    Frames(1);
    for (auto& child : later) EXPECT_FALSE(child);

    Ref<Entity> last = Entity::Create("Child", parent);
    Utils::DestroyChildren(parent);
    // DestroyChildren also waits for the end of the frame, so the child is still valid here.
    EXPECT_TRUE(last);
    Frames(1);
    EXPECT_FALSE(last);
    Utils::RemoveAllChildren(nullptr);
    Utils::DestroyChildren(nullptr);
}

TEST_F(UtilsTest, AnglesAreBroughtIntoOneTurn) {
    const std::pair<float, float> cases[] = {{360, 0}, {-10, 350}, {720.5f, 0.5f},
                                             {0, 0},   {-720, 0},  {359.5f, 359.5f}};
    for (auto [in, out] : cases) EXPECT_FLOAT_EQ(Utils::ClampAngle(in), out) << in;
}

TEST_F(UtilsTest, CirclePointsCloseTheRingInThePlaneAcrossUp) {
    const Vector3 center{1, 2, 3};
    for (Vector3 up : {Vector3(0), Vector3(0, 0, 1), Vector3(1, 1, 0)}) {
        auto points = Utils::GetCirclePoints(center, up, 2);
        // 90 steps of 4 degrees make the full turn, and one more point repeats the first to close
        // the ring.
        ASSERT_EQ(points.size(), 91u);
        // A zero vector has no direction to normalise, so the ring is expected to lie flat, with Y
        // as its axis.
        Vector3 n = up == Vector3(0) ? Vector3(0, 1, 0) : glm::normalize(up);
        EXPECT_NEAR(glm::distance(points.front(), points.back()), 0, 1e-4);
        for (const Vector3& p : points) {
            EXPECT_NEAR(glm::distance(p, center), 2, 1e-4);
            EXPECT_NEAR(glm::dot(p - center, n), 0, 1e-4);
        }
        // Consecutive points 4 degrees apart.
        EXPECT_NEAR(glm::distance(points[0], points[1]), 2 * 2 * std::sin(glm::radians(2.0f)), 1e-4);
    }
}

TEST_F(UtilsTest, SegmentIntersectionInTheGroundPlane) {
    LogCapture log;
    // Heights do not take part: the first segment climbs to y = 5, yet it meets the second at x =
    // 1, z = 1 and the answer has y = 0.
    EXPECT_EQ(Utils::GetIntersect({0, 0, 0}, {2, 5, 2}, {0, 0, 2}, {2, 0, 0}), Vector3(1, 0, 1));
    EXPECT_EQ(Utils::GetIntersect({0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 3}),
              Vector3(2, 0, 0));  // touch at an end
    EXPECT_TRUE(log.Lines().empty());

    // A miss returns the zero vector, which could also be a real crossing. The four error lines
    // with the end points are what tell the two apart.
    EXPECT_EQ(Utils::GetIntersect({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1.5f, 0, 1}), Vector3(0));  // parallel
    ASSERT_EQ(log.Lines().size(), 4u);
    EXPECT_EQ(log.Lines()[0].text, "A: (0.0, 0.0, 0.0)");
    EXPECT_EQ(log.Lines()[3].text, "D: (1.5, 0.0, 1.0)");
    EXPECT_EQ(log.Count(LogLevel::Error), 4u);
    // The first line is z = x and the second z = 3 - x, so they cross at (1.5, 1.5). That is past
    // the end of both segments and counts as a miss.
    EXPECT_EQ(Utils::GetIntersect({0, 0, 0}, {1, 0, 1}, {3, 0, 0}, {4, 0, -1}),
              Vector3(0));  // lines cross beyond
    EXPECT_EQ(log.Lines().size(), 8u);
}

TEST_F(UtilsTest, LineAndMiddlePoints) {
    Vector3 f{1, 2, 0}, g{3, 6, 0};
    // The result holds a, b and c of a * x + b * y + c = 0. The test inserts points instead of
    // comparing coefficients, since any multiple describes the same line.
    Vector3 line = Utils::GetLineFunction(f, g);
    for (Vector3 p : {f, g, Utils::getMiddlePoint(f, g)})
        EXPECT_FLOAT_EQ(line.x * p.x + line.y * p.y + line.z, 0);
    EXPECT_EQ(Utils::ConvertToVector2Array({f, g}), (std::vector<Vector2>{{1, 2}, {3, 6}}));

    // Halving 8 towards the first point gives 4, 2 and 1, and 1 is the first of these within the
    // length 1.5.
    Vector3 m = Utils::getMiddlePointWithLengh({0, 0, 0}, {8, 0, 0}, 1.5f);
    EXPECT_EQ(m, Vector3(1, 0, 0));
    LogCapture log;
    // No distance can be as small as -1, so this length cannot be met. The call must still end,
    // and it logs one error.
    Vector3 stuck = Utils::getMiddlePointWithLengh({1, 1, 1}, {2, 3, 4}, -1);  // ends, at v1 or next to it
    EXPECT_LT(glm::distance(stuck, Vector3(1, 1, 1)), 1e-5);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

}  // namespace
