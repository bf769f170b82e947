/*
 * Exercises the desktop device services and their null twin: kept ids, network state, opening URLs
 * and the list of installed apps. Ids live in files in the data folder, so a second instance on
 * the same folder must find what the first one made. The other answers come from preferences, the
 * config or the static Backends flags. DeviceServices::Get serves one instance for the run until
 * World::Reset, so a flag changed later counts only after a reset.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/support/EngineFixture.h"
#include "engine/core/Backends.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Preferences.h"
#include "engine/device/DesktopDeviceServices.h"
#include "engine/device/KeptId.h"
#include "engine/device/NullDeviceServices.h"

using namespace engine;

namespace {

class DeviceServicesTest : public EngineTest {
protected:
    // The Backends flags are static, so a test that forces offline mode would otherwise change the
    // tests after it.
    void TearDown() override {
        Backends::offline = false;
        Backends::headless = true;
        EngineTest::TearDown();
    }
    // Makes the folder as well, because some tests write files into it before any service does.
    // Each call gives a fresh config that a test can alter and move from.
    DesktopDeviceConfig Config() {
        DesktopDeviceConfig c;
        c.dataDir = dataDir.string();
        std::filesystem::create_directories(dataDir);
        return c;
    }
    std::string File(const char* name) { return (dataDir / name).string(); }
};

// The inner block ends the first instance, so the second can know the ids only from the files. The
// id is stored with a newline after it, and the temporary file must be gone once the write is
// done.
TEST_F(DeviceServicesTest, IdsAreMadeOnceAndKeptAcrossInstances) {
    std::string device, advertising;
    {
        DesktopDeviceServices first(Config());
        device = first.UniqueDeviceId();
        advertising = first.GetAdvertisingId().id;
        EXPECT_EQ(first.UniqueDeviceId(), device);
    }
    EXPECT_TRUE(IsIdOfForm(device, IdForm::Hex32)) << device;
    EXPECT_TRUE(IsIdOfForm(advertising, IdForm::Uuid)) << advertising;
    EXPECT_EQ(*FileSystem::ReadText(File("device_id")), device + "\n");
    EXPECT_FALSE(FileSystem::Exists(File("device_id.tmp")));

    DesktopDeviceServices second(Config());
    EXPECT_EQ(second.UniqueDeviceId(), device);
    EXPECT_EQ(second.GetAdvertisingId().id, advertising);
    EXPECT_NE(MakeRandomId(IdForm::Hex32), MakeRandomId(IdForm::Hex32));
}

TEST_F(DeviceServicesTest, ADamagedIdFileMakesANewIdWithAWarning) {
    // In order: an empty file, text that is no id, 32 digits with some in upper case, and 33
    // digits. A valid Hex32 id has exactly 32 digits in lower case.
    const char* damaged[] = {"", "xyz\n", "0123456789abcdef0123456789ABCDEF\n",
                             "0123456789abcdef0123456789abcdef0\n"};
    for (const char* text : damaged) {
        {
            DesktopDeviceServices services(Config());
            services.UniqueDeviceId();  // makes the folder's file
        }
        { std::ofstream(File("device_id"), std::ios::trunc) << text; }
        // The capture starts after the file was damaged, so the one warning comes from the
        // instance that reads it. The new id must also replace the damaged text, or each start
        // would make another one.
        LogCapture log;
        DesktopDeviceServices services(Config());
        std::string id = services.UniqueDeviceId();
        EXPECT_TRUE(IsIdOfForm(id, IdForm::Hex32)) << text;
        EXPECT_EQ(*FileSystem::ReadText(File("device_id")), id + "\n") << text;
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << text;
        EXPECT_FALSE(log.Contains(id)) << "ids are never logged";
    }
}

TEST_F(DeviceServicesTest, LimitTrackingIsAPreference) {
    DesktopDeviceServices services(Config());
    EXPECT_FALSE(services.GetAdvertisingId().trackingLimited);
    // The setting is changed while the instance is alive, so it has to be read on each call and
    // not just at construction.
    Preferences::SetInt(DesktopDeviceServices::kLimitAdTrackingKey, 1);
    EXPECT_TRUE(services.GetAdvertisingId().trackingLimited);
}

// Being offline wins over the twin's own reachable flag, which is set to true here to prove it.
// The default twin reports a network.
TEST_F(DeviceServicesTest, OfflineForcesTheNetworkOffInEveryForm) {
    DesktopDeviceConfig config = Config();
    config.offline = true;
    EXPECT_FALSE(DesktopDeviceServices(std::move(config)).IsNetworkReachable());
    NullDeviceServices null(true);
    null.reachable = true;
    EXPECT_FALSE(null.IsNetworkReachable());
    EXPECT_TRUE(NullDeviceServices().IsNetworkReachable());

    // The run's instance follows Backends::offline, as --offline sets it.
    Backends::offline = true;
    // The instance has to be made again to pick up the flag, which the reset brings about.
    World::Reset();
    EXPECT_EQ(DeviceServices::Get().name(), "desktop");
    EXPECT_TRUE(DeviceServices::Get().forcedOffline());
    EXPECT_FALSE(DeviceServices::Get().IsNetworkReachable());
}

TEST_F(DeviceServicesTest, ATestsTwinServesUntilTheWorldResets) {
    auto twin = std::make_unique<NullDeviceServices>();
    // Use takes ownership, so the test keeps a plain pointer to look at what was recorded. It must
    // not be used after the reset, which replaces the twin.
    NullDeviceServices* raw = twin.get();
    DeviceServices::Use(std::move(twin));
    DeviceServices::Get().PlayHaptic(HapticPulse::ImpactHeavy);
    EXPECT_EQ(raw->haptics, std::vector<HapticPulse>{HapticPulse::ImpactHeavy});
    World::Reset();
    EXPECT_EQ(DeviceServices::Get().name(), "desktop");
}

// A URL full of shell syntax reaches the opener as one argument, untouched.
constexpr const char* kNastyUrl =
    "https://example.com/a b?q=1;touch pwned&x=$(touch pwned)|`touch pwned`'\"<>";

TEST_F(DeviceServicesTest, TheOpenerGetsTheUrlAsOneArgument) {
    DesktopDeviceConfig config = Config();
    std::vector<std::vector<std::string>> launched;
    // Stands in for starting a process and records the argument list. The list is captured by
    // reference and declared before the services, so it outlives them.
    config.launcher = [&](const std::vector<std::string>& argv, std::string*) {
        launched.push_back(argv);
        return true;
    };
    DesktopDeviceServices services(std::move(config));
    EXPECT_TRUE(services.OpenUrl(kNastyUrl));
    // A desktop has no handler for the market scheme, so the app id is carried over into the
    // store's web address.
    EXPECT_TRUE(services.OpenUrl("market://details?id=com.example.game"));
    // Not URLs: an opener would read "-..." as an option.
    for (const char* bad : {"", "--help", "-x:y", "/etc/passwd", "https://a\nb", "1http://x", "https:"})
        EXPECT_FALSE(services.OpenUrl(bad)) << bad;
    // Only the two good URLs reach the launcher. The refused ones include a scheme that starts
    // with a digit, a line break inside the address, and "https:" with nothing after it.
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", kNastyUrl}));
    EXPECT_EQ(launched[1],
              (std::vector<std::string>{"xdg-open",
                                        "https://play.google.com/store/apps/details?id=com.example.game"}));
}

TEST_F(DeviceServicesTest, TheRealLauncherPassesArgumentsWithoutAShell) {
    // A stand-in opener that writes its argument count and first argument to a file.
    std::string out = File("argv.txt");
    std::string opener = File("opener.sh");
    {
        // The script writes under a temporary name and then renames the file, so the waiting loop
        // below cannot read it half written. The stream is a temporary object, so the script is
        // closed before it is started.
        std::ofstream(opener)
            << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > \"$0.out.tmp\" && mv \"$0.out.tmp\" \"" << out
            << "\"\n";
    }
    // The script is started directly as a program, so it needs the execute permission.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    DesktopDeviceConfig config = Config();
    config.opener = {opener};
    DesktopDeviceServices services(std::move(config));
    ASSERT_TRUE(services.OpenUrl(kNastyUrl));
    // OpenUrl does not wait for the opener to finish its work, so the test polls for up to 500
    // times 10 ms, about five seconds.
    for (int i = 0; i < 500 && !FileSystem::Exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(FileSystem::Exists(out));
    // The leading 1 is the argument count: spaces, quotes and semicolons did not split the URL.
    // Had a shell read it, one of the touch commands could have left a file named "pwned" in the
    // working folder or the data folder.
    EXPECT_EQ(*FileSystem::ReadText(out), std::string("1\n") + kNastyUrl);
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(dataDir / "pwned"));

    DesktopDeviceConfig missing = Config();
    // An opener that cannot be started is reported to the caller as false, along with one error
    // line.
    missing.opener = {"zp-no-such-opener"};
    LogCapture log;
    EXPECT_FALSE(DesktopDeviceServices(std::move(missing)).OpenUrl("https://example.com"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

// A headless run reports success so that callers go on as usual, but the launcher is never called
// and the URL shows up only in the log.
TEST_F(DeviceServicesTest, HeadlessRunsOnlyLogTheUrl) {
    DesktopDeviceConfig config = Config();
    config.headless = true;
    int launches = 0;
    config.launcher = [&](const std::vector<std::string>&, std::string*) { return ++launches, true; };
    LogCapture log;
    EXPECT_TRUE(DesktopDeviceServices(std::move(config)).OpenUrl("https://example.com/x"));
    EXPECT_EQ(launches, 0);
    EXPECT_TRUE(log.Contains("https://example.com/x"));
}

// The setting is a list split at commas, with blanks around an entry ignored. An id must match a
// whole entry, so "com.example" and "com.example.ab" both fail. The empty entries after the last
// comma do not make "" count as installed, and the id asked for is not trimmed.
TEST_F(DeviceServicesTest, InstalledAppsComeFromTheirSetting) {
    DesktopDeviceServices services(Config());
    EXPECT_FALSE(services.IsInstalled("com.example.a"));
    Preferences::SetString(DesktopDeviceServices::kInstalledAppsKey, "com.example.a, com.example.b,,");
    struct Case {
        const char* bundleId;
        bool installed;
    };
    const Case cases[] = {{"com.example.a", true},
                          {"com.example.b", true},
                          {"com.example", false},
                          {"com.example.ab", false},
                          {"", false},
                          {" com.example.a", false}};
    for (auto& c : cases) EXPECT_EQ(services.IsInstalled(c.bundleId), c.installed) << c.bundleId;
}

}  // namespace
