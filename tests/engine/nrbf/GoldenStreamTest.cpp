// Our records against streams written by hand from the format document ([MS-NRBF] 2.1-2.7), byte for byte,
// in both directions. The layout is the one .NET's BinaryFormatter produces (checked against Mono in
// MonoPeerTest.cpp): library before first use, objects breadth first in id order, metadata reused by
// ClassWithId, texts shared by MemberReference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/nrbf/Binding.h"
#include "gestures/RecognizerData.h"
#include "sdk/GameConfig.h"
#include "sdk/TrackingEvent.h"
#include "tests/engine/nrbf/StreamBytes.h"

namespace {

using namespace nrbf_test;
using Nubrisk::GameConfig;
using Nubrisk::SDK::TrackingEvent;

const std::vector<uint8_t> kGameConfigDefault =
    Bytes({// 0x0000 SerializationHeaderRecord: root id 1, header id -1, version 1.0
           0x00, I32(1), I32(-1), I32(1), I32(0),
           // 0x0011 BinaryLibrary id 2: our records' library
           0x0C, I32(2), 0x42, "ZombieParty, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null",
           // 0x0059 ClassWithMembersAndTypes id 1 "Nubrisk.GameConfig", 5 members
           0x05, I32(1), 0x12, "Nubrisk.GameConfig", I32(5),
           // 0x0075 member names
           0x05, "cfgId", 0x18, "pushNotificationMinLevel", 0x09, "debugCode", 0x0A, "levelsData", 0x0F,
           "adsFrequencyDef",
           // 0x00B9 binary types: String, Primitive, String, SystemClass, Class
           0x01, 0x00, 0x01, 0x03, 0x04,
           // 0x00BE additional info: Int32; the List<string> class name (127 bytes)
           0x08, 0x7F,
           "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
           "PublicKeyToken=b77a5c561934e089]]",
           // 0x013F additional info: class "AdsFrequencyDef" in library 2; then the record's library id 2
           0x0F, "AdsFrequencyDef", I32(2), I32(2),
           // 0x0157 cfgId: BinaryObjectString id 3 "localConfig"
           0x06, I32(3), 0x0B, "localConfig",
           // 0x0168 pushNotificationMinLevel: Int32 15, bare
           I32(15),
           // 0x016C debugCode: BinaryObjectString id 4 ""
           0x06, I32(4), 0x00,
           // 0x0172 levelsData, adsFrequencyDef: ObjectNull each (no null runs outside arrays)
           0x0A, 0x0A,
           // 0x0174 MessageEnd
           0x0B});  // 373 bytes

const std::vector<uint8_t> kGameConfigFull =
    Bytes({// 0x0000 SerializationHeaderRecord: root id 1, header id -1, version 1.0
           0x00, I32(1), I32(-1), I32(1), I32(0),
           // 0x0011 BinaryLibrary id 2: our records' library
           0x0C, I32(2), 0x42, "ZombieParty, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null",
           // 0x0059 ClassWithMembersAndTypes id 1 "Nubrisk.GameConfig", 5 members
           0x05, I32(1), 0x12, "Nubrisk.GameConfig", I32(5),
           // 0x0075 member names
           0x05, "cfgId", 0x18, "pushNotificationMinLevel", 0x09, "debugCode", 0x0A, "levelsData", 0x0F,
           "adsFrequencyDef",
           // 0x00B9 binary types: String, Primitive, String, SystemClass, Class
           0x01, 0x00, 0x01, 0x03, 0x04,
           // 0x00BE additional info: Int32; the List<string> class name (127 bytes)
           0x08, 0x7F,
           "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
           "PublicKeyToken=b77a5c561934e089]]",
           // 0x013F additional info: class "AdsFrequencyDef" in library 2; then the record's library id 2
           0x0F, "AdsFrequencyDef", I32(2), I32(2),
           // 0x0157 cfgId: BinaryObjectString id 3
           0x06, I32(3), 0x0B, "cfg_2024_11",
           // 0x0168 pushNotificationMinLevel: Int32 7
           I32(7),
           // 0x016C debugCode: BinaryObjectString id 4
           0x06, I32(4), 0x04, "zp42",
           // 0x0176 levelsData: MemberReference to id 5; adsFrequencyDef: MemberReference to id 6
           0x09, I32(5), 0x09, I32(6),
           // 0x0180 SystemClassWithMembersAndTypes id 5, the List<string> class, 3 members
           0x04, I32(5), 0x7F,
           "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
           "PublicKeyToken=b77a5c561934e089]]",
           I32(3),
           // 0x0209 _items, _size, _version; StringArray, Primitive, Primitive; Int32, Int32
           0x06, "_items", 0x05, "_size", 0x08, "_version", 0x06, 0x00, 0x00, 0x08, 0x08,
           // 0x0224 _items: MemberReference to id 7; _size 4; _version 0
           0x09, I32(7), I32(4), I32(0),
           // 0x0231 ClassWithMembersAndTypes id 6 "AdsFrequencyDef", 4 members
           0x05, I32(6), 0x0F, "AdsFrequencyDef", I32(4),
           // 0x024A member names
           0x0C, "Interstitial", 0x09, "RetryTime", 0x0B, "WaitingTime", 0x0A, "NumOfRetry",
           // 0x0278 four Primitive Int32; library id 2
           0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x08, 0x08, I32(2),
           // 0x0284 values 45, 10, 300, -1
           I32(45), I32(10), I32(300), I32(-1),
           // 0x0294 ArraySingleString id 7, length 4 (the capacity is the size)
           0x11, I32(7), I32(4),
           // 0x029D BinaryObjectString id 8 "RidgeGlide_1"
           0x06, I32(8), 0x0C, "RidgeGlide_1",
           // 0x02AF BinaryObjectString id 9 "SpitChain_1"
           0x06, I32(9), 0x0B, "SpitChain_1",
           // 0x02C0 the repeated "RidgeGlide_1": MemberReference to id 8
           0x09, I32(8),
           // 0x02C5 BinaryObjectString id 11 "" (looking up the repeated text took number 10, as in .NET)
           0x06, I32(11), 0x00,
           // 0x02CB MessageEnd
           0x0B});  // 716 bytes

const std::vector<uint8_t> kTwoEvents = Bytes(
    {// 0x0000 SerializationHeaderRecord: root id 1, header id -1, version 1.0
     0x00, I32(1), I32(-1), I32(1), I32(0),
     // 0x0011 BinaryLibrary id 2, before the list that names it in a member type
     0x0C, I32(2), 0x42, "ZombieParty, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null",
     // 0x0059 SystemClassWithMembersAndTypes id 1, List<TrackingEvent> (130 bytes: a 2-byte length)
     0x04, I32(1), 0x82, 0x01,
     "System.Collections.Generic.List`1[[Nubrisk.SDK.TrackingEvent, ZombieParty, Version=1.0.0.0, "
     "Culture=neutral, PublicKeyToken=null]]",
     I32(3),
     // 0x00E6 _items, _size, _version
     0x06, "_items", 0x05, "_size", 0x08, "_version",
     // 0x00FC Class, Primitive, Primitive; "Nubrisk.SDK.TrackingEvent[]" in library 2; Int32, Int32
     0x04, 0x00, 0x00, 0x1B, "Nubrisk.SDK.TrackingEvent[]", I32(2), 0x08, 0x08,
     // 0x0121 _items: MemberReference to id 3; _size 2; _version 0
     0x09, I32(3), I32(2), I32(0),
     // 0x012E BinaryArray id 3: Single, rank 1, length 2, of Class "Nubrisk.SDK.TrackingEvent" in library 2
     0x07, I32(3), 0x00, I32(1), I32(2), 0x04, 0x19, "Nubrisk.SDK.TrackingEvent", I32(2),
     // 0x015B elements: MemberReference to ids 4 and 5 (the objects follow, in that order)
     0x09, I32(4), 0x09, I32(5),
     // 0x0165 ClassWithMembersAndTypes id 4 "Nubrisk.SDK.TrackingEvent", 6 members
     0x05, I32(4), 0x19, "Nubrisk.SDK.TrackingEvent", I32(6),
     // 0x0188 member names
     0x09, "eventName", 0x05, "value", 0x08, "timeInMs", 0x02, "id", 0x05, "cfgId", 0x0A, "appVersion",
     // 0x01B5 String, String, Primitive, String, String, String; Int64; library id 2
     0x01, 0x01, 0x00, 0x01, 0x01, 0x01, 0x09, I32(2),
     // 0x01C0 eventName: BinaryObjectString id 6; value: ObjectNull
     0x06, I32(6), 0x0D, "loading_start", 0x0A,
     // 0x01D4 timeInMs: Int64, bare
     I64(1766500000123),
     // 0x01DC id, cfgId, appVersion: BinaryObjectString ids 7, 8, 9
     0x06, I32(7), 0x02, "s1", 0x06, I32(8), 0x0B, "localConfig", 0x06, I32(9), 0x06, "1.2-42",
     // 0x0201 ClassWithId id 5, metadata of id 4
     0x01, I32(5), I32(4),
     // 0x020A eventName: BinaryObjectString id 10; value: MemberReference to "localConfig" (id 8)
     0x06, I32(10), 0x11, "completed_level_1", 0x09, I32(8),
     // 0x0226 timeInMs
     I64(-2),
     // 0x022E id, cfgId, appVersion: references to ids 7, 8, 9
     0x09, I32(7), 0x09, I32(8), 0x09, I32(9),
     // 0x023D MessageEnd
     0x0B});  // 574 bytes

const std::vector<uint8_t> kRecognizer =
    Bytes({// 0x0000 SerializationHeaderRecord: root id 1, header id -1, version 1.0
           0x00, I32(1), I32(-1), I32(1), I32(0),
           // 0x0011 BinaryLibrary id 2: our records' library
           0x0C, I32(2), 0x42, "ZombieParty, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null",
           // 0x0059 ClassWithMembersAndTypes id 1 "RecognizerData", 1 member "Content": String; library id 2
           0x05, I32(1), 0x0E, "RecognizerData", I32(1), 0x07, "Content", 0x01, I32(2),
           // 0x007E Content: BinaryObjectString id 3
           0x06, I32(3), 0x19, "7|12.5,40;13,38.25;14,36\n",
           // 0x009D MessageEnd
           0x0B});  // 158 bytes

size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

template <class T>
void ExpectGolden(const T& record, const std::vector<uint8_t>& golden) {
    const std::vector<uint8_t> written = engine::nrbf::Serialize(record);
    EXPECT_EQ(written, golden) << "first difference at offset " << FirstDifference(written, golden)
                               << "\nwritten: " << Hex(written) << "\ngolden:  " << Hex(golden);
    EXPECT_EQ(engine::nrbf::Deserialize<T>(golden), record);
}

GameConfig FullConfig() {
    GameConfig config;
    config.cfgId = "cfg_2024_11";
    config.pushNotificationMinLevel = 7;
    config.debugCode = "zp42";
    config.levelsData = std::vector<std::string>{"RidgeGlide_1", "SpitChain_1", "RidgeGlide_1", ""};
    config.adsFrequencyDef = AdsFrequencyDef{45, 10, 300, -1};
    return config;
}

TEST(GoldenStream, EveryRecordTypeMatchesTheHandWrittenStream) {
    {
        SCOPED_TRACE("GameConfig with its defaults: both references null");
        ExpectGolden(GameConfig{}, kGameConfigDefault);
    }
    {
        SCOPED_TRACE("GameConfig with levels and AdsFrequencyDef");
        ExpectGolden(FullConfig(), kGameConfigFull);
    }
    {
        SCOPED_TRACE("List<TrackingEvent>");
        const std::vector<TrackingEvent> events = {
            {"loading_start", std::nullopt, 1766500000123, "s1", "localConfig", "1.2-42"},
            {"completed_level_1", "localConfig", -2, "s1", "localConfig", "1.2-42"},
        };
        ExpectGolden(events, kTwoEvents);
    }
    {
        SCOPED_TRACE("RecognizerData");
        ExpectGolden(RecognizerData{"7|12.5,40;13,38.25;14,36\n"}, kRecognizer);
    }
}

// A LengthPrefixedString's prefix is the byte length, 7 bits per byte, low group first.
TEST(GoldenStream, TextLengthPrefixes) {
    struct Case {
        size_t length;
        std::vector<uint8_t> prefix;
    };
    const Case cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x80, 0x80, 0x01}},
        {2097151, {0xFF, 0xFF, 0x7F}},
        {2097152, {0x80, 0x80, 0x80, 0x01}},
    };
    // Header (17) + library (72) + class record (37) + BinaryObjectString type and id (5).
    constexpr size_t kPrefixAt = 131;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const RecognizerData data{std::string(c.length, 'x')};
        const std::vector<uint8_t> written = engine::nrbf::Serialize(data);
        ASSERT_EQ(written.size(), kPrefixAt + c.prefix.size() + c.length + 1);
        EXPECT_EQ(
            std::vector<uint8_t>(written.begin() + kPrefixAt, written.begin() + kPrefixAt + c.prefix.size()),
            c.prefix);
        EXPECT_EQ(engine::nrbf::Deserialize<RecognizerData>(written), data);
    }
}

}  // namespace
