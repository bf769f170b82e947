#pragma once
// The developer console's level commands of debug mode (goto, next, prev, reset, clear_save, whoami, set_res,
// reset_res, hide_hud, show_hud): registered in that order with their argument counts and help texts. Each
// command is a plain function of the progression and its arguments, so it can run without a console.
#include <vector>

#include "engine/core/DevConsole.h"

class GameApplication;

class DevCommands {
public:
    using Args = std::vector<engine::CommandArg>;

    // The handlers hold a handle to app: a command that runs after the progression is gone does nothing.
    static void Register(GameApplication& app, engine::DevConsole& console);

    static void Goto(GameApplication& app, const Args& args);
    static void Next(GameApplication& app, const Args& args);
    static void Prev(GameApplication& app, const Args& args);
    static void Reset(GameApplication& app, const Args& args);
    static void ClearSave(GameApplication& app, const Args& args);
    static void WhoAmI(GameApplication& app, const Args& args);
    static void SetRes(GameApplication& app, const Args& args);
    static void ResetRes(GameApplication& app, const Args& args);
    static void HideHud(GameApplication& app, const Args& args);
    static void ShowHud(GameApplication& app, const Args& args);

private:
    // Console output, or the log when the progression has no console (a command run directly).
    static void Print(GameApplication& app, const std::string& text);
};
