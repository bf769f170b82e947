// The script commands that drive the application's pause and focus in headless runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Script.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Checks that timed script lines change the application's pause and focus state and that a
// component hears each change in script order. Heard records the callbacks as words, and the test
// plays the script in two steps so that it can inspect the state in between.
struct Heard : Component {
    std::vector<std::string> seen;
    void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
    void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
};

TEST(ScriptLifecycle, PauseResumeBlurAndFocusReachTheComponents) {
    Log::SetStdoutEnabled(false);
    World::Reset();
    World::Get().scenes().CreateScene("Test");
    auto* heard = Entity::Create("Listener")->AddComponent<Heard>();
    auto parsed = ParseScript("1 blur\n1 pause\n2 pause\n3 resume\n3 focus\n", "lifecycle.txt");
    ASSERT_EQ(parsed.error, "");
    ScriptPlayer player(std::move(parsed.lines), ScriptHost{});
    // Runs both lines timed at 1 and leaves those at 2 and 3 pending, so the application is paused
    // and unfocused here.
    player.RunUntil(1);
    EXPECT_TRUE(AppLifecycle::paused());
    EXPECT_FALSE(AppLifecycle::focused());
    player.RunUntil(3);
    EXPECT_EQ(heard->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    EXPECT_NE(ParseScript("1 pause now\n", "bad.txt").error, "") << "the commands take no arguments";
    World::Reset();
}

}  // namespace
