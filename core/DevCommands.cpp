/*
 * The commands edit the progression's state and, where the level must change, end the running game
 * as won. NextLevel, which follows a win, then reads the edited position or test level name. The
 * commands that empty the save clear the played hashes first, then write the file and rebuild the
 * order of play from the empty set. The resolution commands measure against the screen remembered
 * before the first forced size.
 */
#include "core/DevCommands.h"

#include "core/ForcedResolution.h"
#include "core/GameApplication.h"
#include "engine/core/Math.h"
#include "engine/device/PushSdk.h"
#include "engine/device/Sdks.h"
#include "sdk/Logger.h"

void DevCommands::Register(GameApplication& app, engine::DevConsole& console) {
    // The console is a child of the progression's entity, so the handlers never outlive it; the handle
    // guards the odd case.
    engine::Ref<GameApplication> self = &app;
    auto bind = [self](void (*body)(GameApplication&, const Args&)) {
        return [self, body](const Args& args) {
            if (GameApplication* a = self.Get()) body(*a, args);
        };
    };
    // A level name and an optional level number, hence 1 and 2; the other commands take a fixed
    // count.
    console.RegisterCommand("goto", 1, 2, "Go to level", bind(Goto));
    console.RegisterCommand("next", 0, 0, "Go to next level", bind(Next));
    console.RegisterCommand("prev", 0, 0, "Go to previous level", bind(Prev));
    console.RegisterCommand("reset", 0, 0, "Reset game", bind(Reset));
    console.RegisterCommand("clear_save", 0, 0, "Clear save", bind(ClearSave));
    console.RegisterCommand("whoami", 0, 0, "Get current level's name", bind(WhoAmI));
    console.RegisterCommand("set_res", 2, 2, "Set resolution", bind(SetRes));
    console.RegisterCommand("reset_res", 0, 0, "Reset resolution", bind(ResetRes));
    console.RegisterCommand("hide_hud", 0, 0, "Hide HUD", bind(HideHud));
    console.RegisterCommand("show_hud", 0, 0, "Show HUD", bind(ShowHud));
    console.RegisterCommand("push", 2, 2, "Deliver a push message: push TITLE BODY", [](const Args& args) {
        // Both arguments are indexed without a check, so this relies on the registered count of
        // two.
        engine::PushMessage message{"console", engine::PushNotification{args[0].String(), args[1].String()}};
        engine::Sdks::Get<engine::PushSdk>().Deliver(std::move(message));
    });
}

void DevCommands::Print(GameApplication& app, const std::string& text) {
    if (engine::DevConsole* console = app.terminal.Get())
        console->Print(text);
    else
        Nubrisk::Logger::Important(text);
}

void DevCommands::Goto(GameApplication& app, const Args& args) {
    if (args.empty()) return;
    app.testLevelName = args[0].String();
    // In debug mode NextLevel turns this flag on when it finds a test name with the flag off, and
    // the call after that clears the name, so the test level lasts for one game.
    app.isAtTestLevel = false;
    app.testLevelNumber = -1;
    if (args.size() > 1) {
        if (args[1].IsInt())
            app.testLevelNumber = args[1].Int();
        else
            Print(app, "goto: level number " + args[1].String() + " is not an integer; showing -1");
    }
    app.WinCurrentGame();
}

void DevCommands::Next(GameApplication& app, const Args&) {
    // With five levels, position 3 still moves on and position 4 does not: there NextLevel in
    // debug mode would drop the saved levels and start a fresh order.
    if (app.levelIndexPos < app.Count() - 1 && app.currentGame) app.WinCurrentGame();
}

void DevCommands::Prev(GameApplication& app, const Args&) {
    // From position 3 the subtraction leaves 1 and NextLevel makes it 2; from position 1 it leaves
    // -1, which NextLevel raises to 0 without recording a level as played.
    if (app.levelIndexPos <= 0) return;
    // The NextLevel that follows the win adds one back.
    app.levelIndexPos -= 2;
    app.WinCurrentGame();
}

void DevCommands::Reset(GameApplication& app, const Args&) {
    app.isAtTestLevel = false;
    app.testLevelName.clear();
    app.testLevelNumber = -1;
    app.WinCurrentGame();
    // UpdateLevelList does not touch the position, so it is set here; from -1, NextLevel steps to
    // 0 and records nothing.
    app.levelIndexPos = -1;
    app.savedLevelHashes.clear();
    app.SaveData();
    app.UpdateLevelList();
}

// The position is translated before the rebuild, while levelIndices still holds the old order:
// position 0 of 3, 4, 5 becomes 3, the level's index in levelList.
void DevCommands::ClearSave(GameApplication& app, const Args&) {
    // Outside the order of play there is no current level; the position stays.
    if (app.levelIndexPos >= 0 && app.levelIndexPos < app.Count())
        app.levelIndexPos = app.levelIndices[app.levelIndexPos];
    app.savedLevelHashes.clear();
    app.SaveData();
    app.UpdateLevelList();
}

void DevCommands::WhoAmI(GameApplication& app, const Args&) {
    Print(app, app.GetLevelName());
}

void DevCommands::SetRes(GameApplication& app, const Args& args) {
    if (args.size() != 2) return;
    std::optional<float> ratio;
    if (args[0].IsFloat() && args[1].IsFloat()) ratio = RatioOf(args[0].Float(), args[1].Float());
    if (!ratio) {
        Print(app, "set_res: width and height must be positive numbers");
        return;
    }
    app.RememberScreen();
    float r = *ratio;
    if (!engine::math::Approximately(r, app.originalScreenRatio)) {
        // The size is computed here just to test it, so that a refusal reaches the console;
        // SetResolution would refuse too, but writes to the log.
        if (!ForcedScreenSize(app.originalScreenWidth, app.originalScreenHeight, app.originalScreenRatio,
                              r)) {
            Print(app, "set_res: " + args[0].String() + " : " + args[1].String() +
                           " leaves a side under one pixel; the screen stays");
            return;
        }
        app.SetResolution(r);
    } else if (app.debugScreenRatio > 0) {
        app.debugScreenRatio = -1;
        app.RestoreScreen();
    }
}

void DevCommands::ResetRes(GameApplication& app, const Args&) {
    // A negative ratio means no screen was remembered: width and height are still 0 and there is
    // nothing to restore.
    if (app.originalScreenRatio < 0) return;
    app.debugScreenRatio = -1;
    app.RestoreScreen();
}

void DevCommands::HideHud(GameApplication& app, const Args&) {
    app.EnableHUD(false);
}

void DevCommands::ShowHud(GameApplication& app, const Args&) {
    app.EnableHUD(true);
}
