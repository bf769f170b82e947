// The binding layer: records written and read through their one declaration, and how reading copes with
// streams from other versions of a record or from other writers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/nrbf/Binding.h"
#include "gestures/RecognizerData.h"
#include "sdk/GameConfig.h"
#include "sdk/TrackingEvent.h"
#include "tests/engine/nrbf/StreamBytes.h"

namespace {

using namespace nrbf_test;
using engine::nrbf::Error;
using Nubrisk::GameConfig;
using Nubrisk::SDK::TrackingEvent;

// Stand-ins for other versions of GameConfig: same class name, other fields.
struct OlderConfig {
    std::string cfgId;
    int32_t retired = 0;  // a member the current record does not have
};
// Writes text under a name that the current record reads as an Int32.
struct MistypedConfig {
    std::string pushNotificationMinLevel;
};
// Wider than the current record: it can write an integer beyond Int32, and nulls for the text and
// the list.
struct WideConfig {
    int64_t pushNotificationMinLevel = 0;
    std::optional<std::string> cfgId;
    std::optional<std::vector<std::string>> levelsData;
};
// Writes a list of records where the current record holds a list of texts.
struct ListedConfig {
    std::optional<std::vector<TrackingEvent>> levelsData;
};

}  // namespace

template <>
struct engine::nrbf::Schema<OlderConfig> {
    static constexpr auto Describe() {
        return Class<OlderConfig>("Nubrisk.GameConfig", "Older", Field("cfgId", &OlderConfig::cfgId),
                                  Field("retired", &OlderConfig::retired));
    }
};
template <>
struct engine::nrbf::Schema<MistypedConfig> {
    static constexpr auto Describe() {
        return Class<MistypedConfig>(
            "Nubrisk.GameConfig", "Older",
            Field("pushNotificationMinLevel", &MistypedConfig::pushNotificationMinLevel));
    }
};
template <>
struct engine::nrbf::Schema<WideConfig> {
    static constexpr auto Describe() {
        return Class<WideConfig>("Nubrisk.GameConfig", "Older",
                                 Field("pushNotificationMinLevel", &WideConfig::pushNotificationMinLevel),
                                 Field("cfgId", &WideConfig::cfgId),
                                 Field("levelsData", &WideConfig::levelsData));
    }
};
template <>
struct engine::nrbf::Schema<ListedConfig> {
    static constexpr auto Describe() {
        return Class<ListedConfig>("Nubrisk.GameConfig", "Older",
                                   Field("levelsData", &ListedConfig::levelsData));
    }
};

namespace {

template <class T>
void ExpectRoundTrip(const T& record) {
    // Compares whole records with ==, so a field that is lost or changed on the way fails the test
    // without being named here.
    EXPECT_EQ(engine::nrbf::Deserialize<T>(engine::nrbf::Serialize(record)), record);
}

TEST(Binding, RecordsRoundTrip) {
    GameConfig config;
    ExpectRoundTrip(config);
    // An optional holding an empty list, unlike the unset one just tested; the two must not fall
    // together in the stream.
    config.levelsData = std::vector<std::string>{};
    config.adsFrequencyDef = AdsFrequencyDef{};
    ExpectRoundTrip(config);  // an empty list and default rules stay apart from none
    config.cfgId = "";
    // Eight characters but twelve bytes in UTF-8, as the accented letter takes two and the last
    // one four. A length counted in characters would cut the text short.
    config.debugCode = "Zombi\u00e9 \U0001F9DF";
    config.levelsData = std::vector<std::string>(500, "RidgeGlide_1");
    // Texts over 127 bytes need a length prefix of more than one byte: 300 is written as 0xAC
    // 0x02, that is 44 + 2 * 128.
    config.levelsData->push_back(std::string(300, 'L'));
    // Both ends of the Int32 range, with zero and a negative number, to catch lost signs and
    // cut-off bytes.
    config.adsFrequencyDef = AdsFrequencyDef{INT32_MIN, INT32_MAX, 0, -1};
    ExpectRoundTrip(config);

    std::vector<TrackingEvent> events;
    ExpectRoundTrip(events);
    // Mixes repeated and unique values: 40 event names come round again and again, a session lasts
    // 100 events, and every third event has no level, which makes 1000 nulls among 3000 records.
    // The times count down from the top of Int64.
    for (int i = 0; i < 3000; ++i) {
        events.push_back(
            {"completed_level_" + std::to_string(i % 40),
             i % 3 == 0 ? std::nullopt : std::optional<std::string>("Level_" + std::to_string(i)),
             INT64_MAX - i, "session-" + std::to_string(i / 100), "localConfig", "1.2-42"});
    }
    ExpectRoundTrip(events);

    ExpectRoundTrip(RecognizerData{});
    ExpectRoundTrip(RecognizerData{"0|1,2;3,4\n1|\n"});
}

TEST(Binding, MissingMembersKeepDefaultsAndUnknownOnesAreSkipped) {
    // `cfgId` is known to both and is taken over; `retired` with its 9 has no place in GameConfig
    // and is skipped without disturbing what is read around it.
    const auto config = engine::nrbf::Deserialize<GameConfig>(engine::nrbf::Serialize(OlderConfig{"old", 9}));
    GameConfig expected;
    expected.cfgId = "old";
    // Comparing with an otherwise default record proves that the members absent from the stream
    // kept their initial values.
    EXPECT_EQ(config, expected);
}

TEST(Binding, ConvertsWhatFitsAndReadsNullsAsEmpty) {
    const auto config = engine::nrbf::Deserialize<GameConfig>(
        engine::nrbf::Serialize(WideConfig{-40, std::nullopt, std::vector<std::string>{"a"}}));
    // Stored as Int64 and read into an Int32 field: the value decides, not the stored type, and
    // -40 fits.
    EXPECT_EQ(config.pushNotificationMinLevel, -40);
    EXPECT_EQ(config.cfgId, "");  // a null text: empty, not the record's default
    EXPECT_EQ(config.levelsData, std::vector<std::string>{"a"});
}

TEST(Binding, WrongShapesAreErrorsNamingTheField) {
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        bool asEvents;  // read as List<TrackingEvent> instead of GameConfig
        const char* fragment;
    };
    // Each stream is well formed, so the errors come from binding and not from parsing. 5000000000
    // is above the Int32 maximum of 2147483647 and is refused, not wrapped. The last three cases
    // differ at the root, where no field is involved, and their messages name the expected and the
    // found type.
    const Case cases[] = {
        {"text for an integer", engine::nrbf::Serialize(MistypedConfig{"15"}), false,
         "'pushNotificationMinLevel' expects Int32, the stream has a String"},
        {"integer too large", engine::nrbf::Serialize(WideConfig{5000000000, "c", std::nullopt}), false,
         "'pushNotificationMinLevel' Int64 5000000000 does not fit Int32"},
        {"list of other elements", engine::nrbf::Serialize(ListedConfig{std::vector<TrackingEvent>{{}}}),
         false,
         "'levelsData' expects a list of System.String, the stream has a list of Nubrisk.SDK.TrackingEvent"},
        {"root of another class", engine::nrbf::Serialize(RecognizerData{"x"}), false,
         "expects an object of class 'Nubrisk.GameConfig', the stream has one of class 'RecognizerData'"},
        {"a record where a list is expected", engine::nrbf::Serialize(GameConfig{}), true, "expects a list"},
        {"a list of texts for a list of records", engine::nrbf::Serialize(std::vector<std::string>{"a"}),
         true, "expects a list of Nubrisk.SDK.TrackingEvent, the stream has a list of System.String"},
    };
    for (const Case& c : cases) {
        // Adds the name of the case to any failure reported in this pass of the loop.
        SCOPED_TRACE(c.name);
        try {
            if (c.asEvents) {
                engine::nrbf::Deserialize<std::vector<TrackingEvent>>(c.stream);
            } else {
                engine::nrbf::Deserialize<GameConfig>(c.stream);
            }
            // Reached only if nothing was thrown. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "bound without error";
        } catch (const Error& e) {
            // Looks for a fragment, so the message may carry further context around it.
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

// .NET writes a List<T> built by Add with its capacity: unused slots are nulls after _size.
TEST(Binding, ListsWithSpareCapacity) {
    // Put together by hand to get the layout .NET produces. The list points to array 2 before that
    // array appears, so the reader must resolve the reference later. The array has the four slots
    // "a", null, "b", null and _size is 2: the first two slots count, the null among them is
    // dropped, and "b" in the third is ignored, which leaves just "a".
    const std::vector<uint8_t> stream =
        Header() +
        Bytes(
            {// SystemClassWithMembersAndTypes id 1, List<string>: _items, _size, _version
             0x04, I32(1), 0x7F,
             "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
             "PublicKeyToken=b77a5c561934e089]]",
             I32(3), 0x06, "_items", 0x05, "_size", 0x08, "_version", 0x06, 0x00, 0x00, 0x08, 0x08,
             // _items: reference to id 2; _size 2; _version 2
             0x09, I32(2), I32(2), I32(2),
             // ArraySingleString id 2 of capacity 4: "a", null (dropped), "b" (beyond _size), null
             0x11, I32(2), I32(4), 0x06, I32(3), 0x01, "a", 0x0A, 0x06, I32(4), 0x01, "b", 0x0A,
             // MessageEnd
             0x0B});
    EXPECT_EQ(engine::nrbf::Deserialize<std::vector<std::string>>(stream), std::vector<std::string>{"a"});
}

// A text that is not UTF-8 would make the whole file unreadable later: it is repaired when written.
TEST(Binding, InvalidUtf8IsRepairedWhenWritten) {
    const auto back =
        engine::nrbf::Deserialize<RecognizerData>(engine::nrbf::Serialize(RecognizerData{"a\xFF\xC3"}));
    // 0xFF can never occur in UTF-8, and 0xC3 opens a two-byte character that the end of the text
    // cuts off. Each bad byte becomes its own replacement character, and the valid "a" before them
    // stays.
    EXPECT_EQ(back.Content, "a\uFFFD\uFFFD");
}

}  // namespace
