// A real BinaryFormatter as the peer: Mono's, through tests/nrbf/peer/Peer.cs (compiled here with mcs).
// Its streams must bind field by field, ours must deserialize there, and for the same records both must be
// the same bytes. Mono is a test-only dependency; without mcs these tests are skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/nrbf/Binding.h"
#include "gestures/RecognizerData.h"
#include "sdk/GameConfig.h"
#include "sdk/TrackingEvent.h"

namespace {

namespace fs = std::filesystem;
using Nubrisk::GameConfig;
using Nubrisk::SDK::TrackingEvent;

// The samples of Peer.cs, as our records.
std::vector<TrackingEvent> SampleEvents() {
    const std::string session = "3f2b8c1e-0d4a-4e7b-9a61-5c2f8e9d0b17";
    return {
        {"loading_start", std::nullopt, 1766500000123, session, "localConfig", "1.2-42"},
        {"completed_level_1", "RidgeGlide_1", 1766500004567, session, "localConfig", "1.2-42"},
        {"zombi\u00e9_\u30be\u30f3\u30d3_\U0001F9DF", "", -1, "", "cfg-\u00fc", "1.2-42"},
    };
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

const RecognizerData kRecognizer{"0|1.5,2;3,-4.25\n1|0,0;0,10;1e-05,20\n1|\n"};

// The printed form of Peer.cs's Print().
std::string Text(const std::optional<std::string>& text) {
    return text ? *text : "<null>";
}

std::string Print(const GameConfig& config) {
    std::ostringstream out;
    out << "cfgId=" << config.cfgId << "\npushNotificationMinLevel=" << config.pushNotificationMinLevel
        << "\ndebugCode=" << config.debugCode << "\n";
    if (!config.levelsData) {
        out << "levelsData=<null>\n";
    } else {
        out << "levelsData.Count=" << config.levelsData->size() << "\n";
        for (size_t i = 0; i < config.levelsData->size(); ++i) {
            out << "levelsData[" << i << "]=" << (*config.levelsData)[i] << "\n";
        }
    }
    if (!config.adsFrequencyDef) {
        out << "adsFrequencyDef=<null>\n";
    } else {
        const AdsFrequencyDef& ads = *config.adsFrequencyDef;
        out << "adsFrequencyDef=" << ads.Interstitial << "," << ads.RetryTime << "," << ads.WaitingTime << ","
            << ads.NumOfRetry << "\n";
    }
    return out.str();
}

std::string Print(const std::vector<TrackingEvent>& events) {
    std::ostringstream out;
    out << "Count=" << events.size() << "\n";
    for (const TrackingEvent& e : events) {
        out << e.eventName << "|" << Text(e.value) << "|" << e.timeInMs << "|" << e.id << "|" << e.cfgId
            << "|" << e.appVersion << "\n";
    }
    return out.str();
}

std::string Print(const RecognizerData& data) {
    return "Content=" + data.Content;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool OnPath(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

class MonoPeer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!OnPath("mcs") || !OnPath("mono")) return;
        fs::create_directories(kDir);
        // The assembly is named after our records' library, so Mono writes exactly that library name.
        const std::string command = "mcs -nologo -out:" + (kDir / "ZombieParty.exe").string() + " " +
                                    ZP_NRBF_PEER_SOURCE + " > " + (kDir / "mcs.log").string() + " 2>&1";
        compiled = std::system(command.c_str()) == 0;
    }

    void SetUp() override {
        if (!OnPath("mcs") || !OnPath("mono")) {
            GTEST_SKIP()
                << "mcs/mono not on PATH: the Mono peer tests need the packages mono-mcs and mono-runtime";
        }
        ASSERT_TRUE(compiled) << "mcs failed, see " << (kDir / "mcs.log");
    }

    // Runs the peer; the result is its exit code (its errors go to peer.log).
    static int Peer(const std::string& arguments) {
        const std::string command = "mono " + (kDir / "ZombieParty.exe").string() + " " + arguments + " > " +
                                    (kDir / "peer.log").string() + " 2>&1";
        return std::system(command.c_str());
    }

    static std::vector<uint8_t> PeerWrites(const std::string& kind) {
        const fs::path out = kDir / ("peer-" + kind + ".bin");
        EXPECT_EQ(Peer("write " + kind + " " + out.string()), 0) << "see " << (kDir / "peer.log");
        return ReadFile(out);
    }

    static std::string PeerReads(const std::string& kind, const std::vector<uint8_t>& stream) {
        const fs::path in = kDir / ("ours-" + kind + ".bin");
        const fs::path out = kDir / ("ours-" + kind + ".txt");
        WriteFile(in, stream);
        EXPECT_EQ(Peer("read " + kind + " " + in.string() + " " + out.string()), 0)
            << "see " << (kDir / "peer.log");
        const std::vector<uint8_t> text = ReadFile(out);
        return {text.begin(), text.end()};
    }

    // The peer's stream binds to `record`; ours is the same bytes; the peer reads ours back as `record`.
    template <class T>
    static void ExpectSameBothWays(const std::string& kind, const T& record) {
        SCOPED_TRACE(kind);
        const std::vector<uint8_t> theirs = PeerWrites(kind);
        ASSERT_FALSE(theirs.empty());
        EXPECT_EQ(engine::nrbf::Deserialize<T>(theirs), record);
        const std::vector<uint8_t> ours = engine::nrbf::Serialize(record);
        EXPECT_EQ(ours, theirs) << "our stream differs from Mono's";
        EXPECT_EQ(PeerReads(kind, ours), Print(record));
    }

    static inline const fs::path kDir = ZP_NRBF_PEER_DIR;
    static inline bool compiled = false;
};

TEST_F(MonoPeer, SameRecordsSameBytesBothWays) {
    ExpectSameBothWays("config-default", GameConfig{});
    ExpectSameBothWays("config-full", FullConfig());
    ExpectSameBothWays("events", SampleEvents());
    ExpectSameBothWays("events-empty", std::vector<TrackingEvent>{});
    ExpectSameBothWays("recognizer", kRecognizer);
}

// A list built by Add carries spare capacity: Mono writes the unused slots as a run of nulls, and _version
// counts the adds. Only the layout differs from ours; the records are the same.
TEST_F(MonoPeer, ReadsListsWithSpareCapacity) {
    const std::vector<uint8_t> theirs = PeerWrites("events-padded");
    std::vector<TrackingEvent> expected = SampleEvents();
    expected.push_back(SampleEvents()[0]);
    expected.push_back(SampleEvents()[1]);
    EXPECT_EQ(engine::nrbf::Deserialize<std::vector<TrackingEvent>>(theirs), expected);
    const engine::nrbf::Document doc = engine::nrbf::Read(theirs);
    const engine::nrbf::Node& items = doc.NodeOf(doc.Root().values[0]);
    EXPECT_EQ(doc.ArrayLength(items), 8u);  // capacity 8 for 5 items
}

}  // namespace
