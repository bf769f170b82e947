/*
 * Drives the developer console commands against a game application and checks what they leave
 * behind: level position, save, screen size and HUD calls. Most tests send text through the
 * console, so parsing and argument counts are exercised as well; one calls the command functions
 * directly and reads the answers from the log. Commands that change the level only end the current
 * one, and the new level is in place after the step that follows a win. The last test checks the
 * size arithmetic alone, without an application.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "core/DevCommands.h"
#include "core/ForcedResolution.h"
#include "engine/core/Log.h"
#include "tests/core/GameApplicationFixture.h"

namespace progression_test {
namespace {

TEST_F(DebugModeTest, DebugModeOpensAConsoleOnceWithTheLevelCommands) {
    ASSERT_TRUE(app->terminal);
    EXPECT_EQ(DevConsole::Active(), app->terminal.Get());
    EXPECT_EQ(app->terminal->entity().parent(), &app->entity());
    EXPECT_TRUE(app->terminal->showButtons);
    EXPECT_TRUE(app->terminal->alignRight);
    for (const char* name : {"goto", "next", "prev", "reset", "clear_save", "whoami", "set_res", "reset_res",
                             "hide_hud", "show_hud"})
        EXPECT_TRUE(Console().HasCommand(name)) << name;
    EXPECT_EQ(Console().commands().at("goto").minArgs, 1);
    EXPECT_EQ(Console().commands().at("goto").maxArgs, 2);
    EXPECT_EQ(Console().commands().at("set_res").help, "Set resolution");
    size_t commands = Console().commands().size();
    // The pointer and the command count are taken before debug mode is enabled a second time, to
    // show that the console is reused and nothing is registered twice.
    DevConsole* first = app->terminal.Get();
    app->EnableDebugMode();
    EXPECT_EQ(app->terminal.Get(), first);
    EXPECT_EQ(Console().commands().size(), commands);
    app->ShowTerminal();
    EXPECT_TRUE(Console().open);
    EXPECT_TRUE(Console().small);
}

TEST_F(DebugModeTest, PrevGoesBackOneLevelAndDoesNothingAtTheFirst) {
    // At the first level the command still counts as executed, since the console knows it, but the
    // running level must not end.
    EXPECT_TRUE(Console().Execute("prev"));
    EXPECT_FALSE(game->HasEnd());
    EXPECT_TRUE(Console().Execute("next"));
    AfterWin();
    EXPECT_EQ(app->GetLevelName(), "B_1");
    // From position 1 the command steps back to -1, and the advance after the win brings it to 0.
    Console().Execute("prev");
    AfterWin();
    EXPECT_EQ(app->levelIndexPos, 0);
    EXPECT_EQ(app->GetLevelName(), "A_1");
}

TEST_F(DebugModeTest, GotoServesTheTestLevelForOneLevelThenTheOrderResumes) {
    EXPECT_TRUE(Console().Execute("goto SpitChain_4 12"));
    AfterWin();
    EXPECT_TRUE(app->IsAtTestLevel());
    EXPECT_TRUE(app->isAtTestLevel);
    EXPECT_EQ(app->GetLevelName(), "SpitChain_4");
    EXPECT_EQ(app->GetLevelNumber(), 12);
    // The test level is not part of the order, so it has no index there.
    EXPECT_EQ(app->GetLevelIndex(), -1);
    game->SetWin();
    AfterWin();
    EXPECT_FALSE(app->IsAtTestLevel());
    // The win that led to the test level had already moved the position from 0 to 1, and this win
    // moves it to 2. `B_1` is therefore passed over.
    EXPECT_EQ(app->GetLevelName(), "C_1");  // the position went on meanwhile
    EXPECT_TRUE(Console().Execute("goto Other"));
    // Without a second argument the level number is -1, which replaces the 12 of the earlier call.
    EXPECT_EQ(app->testLevelNumber, -1);
    EXPECT_FALSE(Console().Execute("goto"));  // the console checks the counts itself
}

TEST_F(DebugModeTest, ResetStartsOverBeforeTheFirstLevelAndWrapsAtTheEnd) {
    Win(2);
    EXPECT_FALSE(app->savedLevelHashes.empty());
    Console().Execute("reset");
    EXPECT_TRUE(game->HasWon());
    // The position stands before the first level because the next advance adds one, which is what
    // `NextLevel` shows below.
    EXPECT_EQ(app->levelIndexPos, -1);
    EXPECT_TRUE(app->savedLevelHashes.empty());
    EXPECT_EQ(SaveBytes(), (std::vector<uint8_t>{1, 0, 0, 0}));
    app->NextLevel();
    EXPECT_EQ(app->GetLevelName(), "A_1");
    // In debug mode the last level wraps around to a fresh order.
    app->levelIndexPos = 3;
    // Position 3 is the last of four levels, so advancing from it has to wrap.
    EXPECT_TRUE(app->NextLevel());
    EXPECT_EQ(app->levelIndexPos, 0);
    EXPECT_EQ(Order().size(), 4u);
}

TEST_F(DebugModeTest, ClearSaveKeepsTheCurrentLevelAndOffersEveryLevelAgain) {
    Win(2);
    Restart();
    app->GenerateLevelList({"A_1", "B_1", "C_1", "D_1"});
    app->BeginLevel();
    app->EnableDebugMode();
    EXPECT_EQ(app->GetLevelName(), "C_1");
    Console().Execute("clear_save");
    // With the full order back, the position must be the index of `C_1` in it, which is 2; any
    // other value would change the level being played.
    EXPECT_EQ(app->levelIndexPos, 2);
    EXPECT_EQ(app->GetLevelName(), "C_1");
    EXPECT_EQ(Order().size(), 4u);
    app->levelIndexPos = -1;  // outside the order: the position stays
    Console().Execute("clear_save");
    EXPECT_EQ(app->levelIndexPos, -1);
}

TEST_F(DebugModeTest, WhoamiWritesTheLevelNameToTheConsole) {
    Console().Execute("whoami");
    EXPECT_EQ(Console().log().back(), "A_1");
}

TEST_F(DebugModeTest, ResolutionCommandsForceAndRestoreTheScreen) {
    // The screen's own ratio is 1080 / 2340, about 0.46. A wider target keeps the width, so 9:16
    // gives 1080 * 16 / 9 = 1920 high; a narrower one keeps the height, so 9:39 gives 2340 * 9 /
    // 39 = 540 wide.
    Screen::SetBackend(std::make_shared<NullScreen>(1080, 2340));
    Console().Execute("set_res 9 16");
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_FLOAT_EQ(app->debugScreenRatio, 9.0f / 16);
    Console().Execute("set_res 20 9");  // wider than the screen: the width is derived
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 486);
    // The size is derived from the remembered screen and not from the one forced before: inside
    // the 1080 x 486 of the previous command, a height of 2340 would be impossible.
    Console().Execute("set_res 9 39");  // narrower: the width follows the height
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 2340);
    Console().Execute("set_res 1080 2340");  // the screen's own ratio while forced: restored
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 2340);
    // -1 means that no ratio is forced.
    EXPECT_EQ(app->debugScreenRatio, -1);
    Console().Execute("set_res 9 0");
    EXPECT_EQ(Screen::height(), 2340);
    EXPECT_EQ(Console().log().back(), "set_res: width and height must be positive numbers");
    // A different ratio is forced first, so that `reset_res` has something to undo.
    Console().Execute("set_res 3 4");
    Console().Execute("reset_res");
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 2340);
}

TEST_F(DebugModeTest, HudCommandsReachTheGameViewThroughItsSeam) {
    std::vector<bool> shown;
    GameApplication::SetHUDHandler([&](bool value) { shown.push_back(value); });
    Console().Execute("hide_hud");
    Console().Execute("show_hud");
    // The handler refers to the local vector, so it has to be removed before the test ends.
    // Without one the command does nothing, and the list keeps its two entries.
    GameApplication::SetHUDHandler(nullptr);
    Console().Execute("hide_hud");
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

TEST_F(DebugModeTest, SetResRefusesASizeUnderOnePixelAndNumbersThatAreNoSize) {
    Screen::SetBackend(std::make_shared<NullScreen>(1080, 2340));
    struct Case {
        const char* args;
        const char* printed;
    };
    // There are two kinds of refusal: a usable ratio whose screen would be too small, and input
    // from which no finite positive ratio can be made. In the second kind, 3e38 / 3e-38 overflows
    // although both numbers are valid by themselves.
    const char* tooSmall = "leaves a side under one pixel; the screen stays";
    const char* notNumbers = "set_res: width and height must be positive numbers";
    const Case cases[] = {
        {"1e-45 1", tooSmall},  // 2340 x 1.4e-45 rounds to a screen 0 pixels wide
        {"1 5000", tooSmall},   // 0.47 pixels wide
        {"1e30 1", tooSmall},   // 0 pixels high
        {"1e6 1", tooSmall},        {"1 1e-45", notNumbers},  // the ratio overflows to infinity
        {"3e38 3e-38", notNumbers}, {"nan 1", notNumbers},   {"inf 1", notNumbers},   {"1 inf", notNumbers},
        {"-9 16", notNumbers},      {"9 -16", notNumbers},   {"nine 16", notNumbers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Console().Execute(std::string("set_res ") + c.args);
        // Nothing is reset between cases, so each refusal must leave both the screen and the
        // forced ratio as they were.
        EXPECT_EQ(Screen::width(), 1080);
        EXPECT_EQ(Screen::height(), 2340);
        EXPECT_EQ(app->debugScreenRatio, -1);
        ASSERT_FALSE(Console().log().empty());
        EXPECT_NE(Console().log().back().find(c.printed), std::string::npos) << Console().log().back();
    }
    Console().Execute("set_res 1e-3 1");  // 2.34 pixels wide is small but a screen
    EXPECT_EQ(Screen::width(), 2);
    EXPECT_EQ(Screen::height(), 2340);

    // The operation itself refuses too, whoever calls it.
    LogCapture log;
    // The capture starts just before this call, so the single error counted belongs to it. The
    // screen keeps the 2 pixels forced above.
    app->SetResolution(1e-30f);
    EXPECT_EQ(Screen::width(), 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("under one pixel"));
}

TEST_F(GameApplicationTest, CommandsRunAsPlainFunctionsWithoutAConsole) {
    app->GenerateLevelList({"A_1", "B_1", "C_1"});
    app->BeginLevel();
    app->NextLevel();
    LogCapture log;
    DevCommands::WhoAmI(*app, {});  // no console: the answer goes to the log
    EXPECT_TRUE(log.Contains("B_1"));
    // The current position is 1, so the command goes two back.
    DevCommands::Prev(*app, {});
    EXPECT_EQ(app->levelIndexPos, -1);  // the win that would follow adds one back
    // A level number that cannot be read does not stop the command: the level is still chosen, the
    // number stays -1, and the log says why.
    DevCommands::Goto(*app, {CommandArg("SpitChain_2"), CommandArg("x")});
    EXPECT_EQ(app->testLevelName, "SpitChain_2");
    EXPECT_EQ(app->testLevelNumber, -1);
    EXPECT_TRUE(log.Contains("level number x is not an integer"));
}

TEST(ForcedResolutionTest, TheRatioFitsInsideTheRememberedScreenInWholePixels) {
    struct Case {
        int width, height;
        float targetRatio;
        std::optional<ScreenSize> size;
    };
    // This is the ratio of the remembered screen; each target is compared with it to decide which
    // side stays.
    const float phone = 1080.0f / 2340;
    const Case cases[] = {
        {1080, 2340, 9.0f / 16, ScreenSize{1080, 1920}},  // wider: the width stays
        {1080, 2340, 9.0f / 39, ScreenSize{540, 2340}},   // narrower: the height stays
        {1080, 2340, 0.4f / 2340, std::nullopt},          // 0.4 pixels wide
        {1080, 2340, 1.0f / 2340, ScreenSize{1, 2340}},   // exactly one pixel
        {1080, 2340, 1e-45f, std::nullopt},
        {1080, 2340, 1080.0f / 0.4f, std::nullopt},         // under one pixel high
        {1080, 2340, 1080.0f / 1.5f, ScreenSize{1080, 2}},  // 1.5 pixels high, to even
        {1080, 2340, std::numeric_limits<float>::infinity(), std::nullopt},
        {1080, 2340, std::numeric_limits<float>::quiet_NaN(), std::nullopt},
        {1080, 2340, 0, std::nullopt},
        {1080, 2340, -1, std::nullopt},
        {0, 0, 1, std::nullopt},  // nothing remembered to fit into
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetRatio);
        // An empty result means that the target is refused. Sizes are compared exactly, so the
        // rounding is checked too.
        EXPECT_EQ(ForcedScreenSize(c.width, c.height, phone, c.targetRatio), c.size);
    }

    // Both sides perform the same float division, so exact equality holds here. An unusable ratio
    // is reported as no value, whether it comes out as zero, infinite or not a number.
    EXPECT_EQ(RatioOf(9, 16), 9.0f / 16);
    EXPECT_EQ(RatioOf(0, 16), std::nullopt);
    EXPECT_EQ(RatioOf(1, 1e-45f), std::nullopt);      // overflows
    EXPECT_EQ(RatioOf(1e-45f, 1e30f), std::nullopt);  // underflows to 0
    EXPECT_EQ(RatioOf(std::numeric_limits<float>::quiet_NaN(), 1), std::nullopt);
}

}  // namespace
}  // namespace progression_test
