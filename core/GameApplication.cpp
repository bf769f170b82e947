#include "core/GameApplication.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Math.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "gameplay/BasicEvent.h"
#include "sdk/Logger.h"

ZP_COMPONENT(GameApplication, "GameApplication") {
    type.Field("InitPushMessagingEvent", &GameApplication::InitPushMessagingEvent);
    type.Field("PushNotificationMinLevel", &GameApplication::PushNotificationMinLevel);
}

namespace {

constexpr std::string_view SAVE_ERROR_TAG = "[Exception Catched]";
constexpr std::string_view DEFAULT_PUSH_CHANNEL = "Events/InitPushMessaging";

std::function<void(bool)>& hudHandler() {
    static std::function<void(bool)> handler;
    return handler;
}

std::function<void()>& adsOffHandler() {
    static std::function<void()> handler;
    return handler;
}

uint64_t ReadLittle64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void PutLittle(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

void GameApplication::SetHUDHandler(std::function<void(bool)> handler) {
    hudHandler() = std::move(handler);
}
void GameApplication::SetAdsOffHandler(std::function<void()> handler) {
    adsOffHandler() = std::move(handler);
}

void GameApplication::Awake() {
    SingletonPersistentAutoCreate::Awake();
    if (IsDuplicate()) return;
    md5Hasher = {EVP_MD_CTX_new(), EVP_MD_CTX_free};
    savedLevelHashes.clear();
    levelIndices.clear();
    // Index 0 of the build list is the start-up scene, not a level.
    const auto& build = engine::World::Get().scenes().buildList();
    if (!build.empty()) {
        scenesInBuild.emplace();
        for (size_t i = 1; i < build.size(); ++i)
            scenesInBuild->push_back(engine::SceneNameFromPath(build[i]));
    }
    // Created on demand rather than placed in a scene, the progression still reaches the push manager.
    if (!InitPushMessagingEvent)
        InitPushMessagingEvent = EventChannels::Get<BasicEvent>(DEFAULT_PUSH_CHANNEL);
}

GameApplication::LevelHash GameApplication::HashOf(std::string_view name) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    bool ok = md5Hasher && EVP_DigestInit_ex(md5Hasher.get(), EVP_md5(), nullptr) == 1 &&
              EVP_DigestUpdate(md5Hasher.get(), name.data(), name.size()) == 1 &&
              EVP_DigestFinal_ex(md5Hasher.get(), digest, &size) == 1 && size == 16;
    if (!ok) {
        Nubrisk::Logger::Error("MD5 of level " + std::string(name) + " failed");
        return {};
    }
    return {ReadLittle64(digest), ReadLittle64(digest + 8)};
}

std::string GameApplication::KindOf(std::string_view name) {
    size_t underscore = name.find_last_of('_');
    return std::string(underscore == std::string_view::npos ? name : name.substr(0, underscore));
}

std::string GameApplication::SavePath() {
    return engine::FileSystem::Join(engine::Application::persistentDataPath(), SAVED_FILE_NAME);
}

void GameApplication::GenerateLevelList(std::vector<std::string> names) {
    levelList = std::move(names);
    UpdateLevelList();
}

void GameApplication::UpdateLevelList() {
    if (!levelList) {
        levelHashList.reset();
        return;
    }
    const std::vector<std::string>& names = *levelList;
    levelIndices.clear();
    numPlayedLevels = 0;
    levelHashList.emplace(names.size());
    std::vector<std::string> kinds(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        kinds[i] = KindOf(names[i]);
        (*levelHashList)[i] = HashOf(names[i]);
        if (savedLevelHashes.count((*levelHashList)[i]))
            ++numPlayedLevels;
        else
            levelIndices.push_back(static_cast<int>(i));
    }
    // From the back: where a neighbour would be of the same kind, pull the nearest earlier level of another
    // kind into this place.
    std::string previousKind;
    for (int p = Count() - 1; p >= 0; --p) {
        int j = p;
        while (j >= 0 && kinds[levelIndices[j]] == previousKind) --j;
        if (j >= 0 && j < p) {
            int moved = levelIndices[j];
            levelIndices.erase(levelIndices.begin() + j);
            levelIndices.insert(levelIndices.begin() + p, moved);
        }
        previousKind = kinds[levelIndices[p]];
    }
    startLevelNumber = static_cast<int>(names.size()) - Count() + 1;
}

void GameApplication::SaveData() {
    try {
        size_t records = std::min(savedLevelHashes.size(), MAX_SAVED_LEVELS);
        if (records < savedLevelHashes.size())
            Nubrisk::Logger::Error(std::to_string(savedLevelHashes.size()) +
                                       " played levels do not fit the save file; " + "only the first " +
                                       std::to_string(records) + " are kept",
                                   SAVE_ERROR_TAG);
        std::vector<uint8_t> bytes;
        bytes.reserve(4 + 16 * records);
        PutLittle(bytes, DATA_VERSION, 2);
        PutLittle(bytes, records, 2);
        size_t written = 0;
        for (const LevelHash& hash : savedLevelHashes) {
            if (written++ == records) break;
            PutLittle(bytes, hash.low, 8);
            PutLittle(bytes, hash.high, 8);
        }
        // Whole or not at all: a crash mid-write leaves the previous file.
        std::string error = engine::FileSystem::WriteAtomic(SavePath(), bytes.data(), bytes.size());
        if (!error.empty()) Nubrisk::Logger::Error(error, SAVE_ERROR_TAG);
    } catch (const std::exception& e) {
        Nubrisk::Logger::Error(e.what(), SAVE_ERROR_TAG);
    }
}

void GameApplication::LoadData() {
    savedLevelHashes.clear();
    std::string path = SavePath();
    if (!engine::FileSystem::Exists(path)) return;
    try {
        std::string error;
        auto bytes = engine::FileSystem::ReadAll(path, &error);
        if (!bytes) {
            Nubrisk::Logger::Error(error, SAVE_ERROR_TAG);
            return;
        }
        const std::vector<uint8_t>& data = *bytes;
        const std::string file = SAVED_FILE_NAME;
        if (data.size() < 2) {
            Nubrisk::Logger::Error(
                file + " is too short to hold its version (" + std::to_string(data.size()) + " bytes)",
                SAVE_ERROR_TAG);
            return;
        }
        unsigned version = data[0] | (data[1] << 8);
        if (version == 0) return;
        if (data.size() < 4) {
            Nubrisk::Logger::Error(file + " ends before its record count", SAVE_ERROR_TAG);
            return;
        }
        size_t count = data[2] | (data[3] << 8);
        size_t complete = (data.size() - 4) / 16;
        size_t readable = std::min(count, complete);
        for (size_t i = 0; i < readable; ++i) {
            const uint8_t* record = data.data() + 4 + 16 * i;
            savedLevelHashes.insert({ReadLittle64(record), ReadLittle64(record + 8)});
        }
        if (readable < count)
            Nubrisk::Logger::Error(file + " ends inside its records: " + std::to_string(readable) + " of " +
                                       std::to_string(count) + " read",
                                   SAVE_ERROR_TAG);
        else if (data.size() > 4 + 16 * count)
            Nubrisk::Logger::Error(file + " holds " + std::to_string(data.size() - 4 - 16 * count) +
                                       " unexpected bytes after its " + std::to_string(count) + " records",
                                   SAVE_ERROR_TAG);
    } catch (const std::exception& e) {
        Nubrisk::Logger::Error(e.what(), SAVE_ERROR_TAG);
    }
}

engine::Routine GameApplication::WaitForData() {
    engine::Ref<GameApplication> self = this;
    while (self && !self->levelList) co_await engine::NextFrame();
}

bool GameApplication::NextLevel() {
    if (isDebugMode) {
        if (isAtTestLevel) {
            isAtTestLevel = false;
            testLevelName.clear();
            testLevelNumber = -1;
        } else if (!testLevelName.empty()) {
            isAtTestLevel = true;
        }
        // Debug mode wraps around to a fresh order.
        if (levelIndexPos >= Count() - 1) {
            levelIndexPos = 0;
            savedLevelHashes.clear();
            SaveData();
            UpdateLevelList();
            return true;
        }
    }
    if (levelIndexPos >= Count()) return false;
    if (levelIndexPos < 0) {
        ++levelIndexPos;
    } else {
        int p = levelIndexPos++;
        if (levelHashList) {
            savedLevelHashes.insert((*levelHashList)[levelIndices[p]]);
            SaveData();
        }
    }
    RegisterPN();
    return levelIndexPos < Count();
}

std::string GameApplication::GetLevelName() const {
    if (isDebugMode && !testLevelName.empty()) return testLevelName;
    if (levelIndexPos >= 0 && levelList && !levelList->empty()) {
        if (levelIndexPos >= Count()) return levelList->back();
        return (*levelList)[levelIndices[levelIndexPos]];
    }
    return {};
}

int GameApplication::GetLevelNumber() const {
    if (isDebugMode && !testLevelName.empty()) return testLevelNumber;
    if (levelIndexPos < Count()) return startLevelNumber + levelIndexPos;
    return levelList ? static_cast<int>(levelList->size()) : 0;
}

int GameApplication::GetLevelIndex() const {
    if (isDebugMode && !testLevelName.empty()) return -1;
    if (levelIndexPos < 0) return -1;
    if (levelIndexPos >= Count()) return levelList ? static_cast<int>(levelList->size()) : 0;
    return levelIndices[levelIndexPos] + 1;
}

bool GameApplication::HasScene(std::string_view name) const {
    if (!scenesInBuild) return true;
    return std::find(scenesInBuild->begin(), scenesInBuild->end(), name) != scenesInBuild->end();
}

void GameApplication::RegisterPN() {
    if (hasRegisteredPN || levelIndexPos + numPlayedLevels < PushNotificationMinLevel) return;
    hasRegisteredPN = true;
    if (InitPushMessagingEvent) InitPushMessagingEvent->Raise();
}

void GameApplication::EnableDebugMode() {
    if (isDebugMode) return;
    isDebugMode = true;
    if (auto& adsOff = adsOffHandler()) adsOff();
    isAtTestLevel = false;
    testLevelName.clear();
    testLevelNumber = -1;
    engine::Entity* holder = engine::Entity::Create("Terminal", &entity());
    engine::DevConsole* console = holder->AddComponent<engine::DevConsole>();
    console->showButtons = true;
    console->alignRight = true;
    terminal = console;
    RegisterCommands();
}

void GameApplication::ShowTerminal() {
    if (engine::DevConsole* console = terminal.Get()) console->SetState(true, true);
}

void GameApplication::WinCurrentGame() {
    if (BaseGame::BaseGame* game = currentGame.Get()) game->SetWin();
}

void GameApplication::RegisterCommands() {
    engine::DevConsole& console = *terminal;
    using Args = std::vector<engine::CommandArg>;
    // The console is a child of this entity, so the handlers never outlive it; the handle guards the odd
    // case.
    engine::Ref<GameApplication> self = this;
    auto command = [self](void (*body)(GameApplication&, const Args&)) {
        return [self, body](const Args& args) {
            if (GameApplication* app = self.Get()) body(*app, args);
        };
    };

    console.RegisterCommand("goto", 1, 2, "Go to level", command([](GameApplication& app, const Args& args) {
                                app.testLevelName = args[0].String();
                                app.isAtTestLevel = false;
                                app.testLevelNumber = -1;
                                if (args.size() > 1) {
                                    if (args[1].IsInt())
                                        app.testLevelNumber = args[1].Int();
                                    else
                                        app.terminal->Print("goto: level number " + args[1].String() +
                                                            " is not an integer; showing -1");
                                }
                                app.WinCurrentGame();
                            }));
    console.RegisterCommand("next", 0, 0, "Go to next level", command([](GameApplication& app, const Args&) {
                                if (app.levelIndexPos < app.Count() - 1 && app.currentGame)
                                    app.WinCurrentGame();
                            }));
    console.RegisterCommand("prev", 0, 0, "Go to previous level",
                            command([](GameApplication& app, const Args&) {
                                if (app.levelIndexPos <= 0) return;
                                // The NextLevel that follows the win adds one back.
                                app.levelIndexPos -= 2;
                                app.WinCurrentGame();
                            }));
    console.RegisterCommand("reset", 0, 0, "Reset game", command([](GameApplication& app, const Args&) {
                                app.isAtTestLevel = false;
                                app.testLevelName.clear();
                                app.testLevelNumber = -1;
                                app.WinCurrentGame();
                                app.levelIndexPos = -1;
                                app.savedLevelHashes.clear();
                                app.SaveData();
                                app.UpdateLevelList();
                            }));
    console.RegisterCommand("clear_save", 0, 0, "Clear save", command([](GameApplication& app, const Args&) {
                                // Outside the order of play there is no current level; the position stays.
                                if (app.levelIndexPos >= 0 && app.levelIndexPos < app.Count())
                                    app.levelIndexPos = app.levelIndices[app.levelIndexPos];
                                app.savedLevelHashes.clear();
                                app.SaveData();
                                app.UpdateLevelList();
                            }));
    console.RegisterCommand(
        "whoami", 0, 0, "Get current level's name",
        command([](GameApplication& app, const Args&) { app.terminal->Print(app.GetLevelName()); }));
    console.RegisterCommand(
        "set_res", 2, 2, "Set resolution", command([](GameApplication& app, const Args& args) {
            float w = args[0].Float();
            float h = args[1].Float();
            if (!args[0].IsFloat() || !args[1].IsFloat() || !(w > 0) || !(h > 0) || !std::isfinite(w / h)) {
                app.terminal->Print("set_res: width and height must be positive numbers");
                return;
            }
            app.RememberScreen();
            float r = w / h;
            if (!engine::math::Approximately(r, app.originalScreenRatio)) {
                app.SetResolution(r);
            } else if (app.debugScreenRatio > 0) {
                app.debugScreenRatio = -1;
                app.RestoreScreen();
            }
        }));
    console.RegisterCommand("reset_res", 0, 0, "Reset resolution",
                            command([](GameApplication& app, const Args&) {
                                if (app.originalScreenRatio < 0) return;
                                app.debugScreenRatio = -1;
                                app.RestoreScreen();
                            }));
    console.RegisterCommand("hide_hud", 0, 0, "Hide HUD",
                            command([](GameApplication& app, const Args&) { app.EnableHUD(false); }));
    console.RegisterCommand("show_hud", 0, 0, "Show HUD",
                            command([](GameApplication& app, const Args&) { app.EnableHUD(true); }));
}

void GameApplication::RememberScreen() {
    if (originalScreenRatio >= 0) return;
    originalScreenWidth = engine::Screen::width();
    originalScreenHeight = engine::Screen::height();
    originalScreenRatio =
        originalScreenHeight > 0 ? static_cast<float>(originalScreenWidth) / originalScreenHeight : 1;
}

void GameApplication::RestoreScreen() {
    engine::Screen::SetResolution(originalScreenWidth, originalScreenHeight, true);
}

void GameApplication::SetResolution(float targetRatio) {
    if (!(targetRatio > 0) || !std::isfinite(targetRatio)) {
        Nubrisk::Logger::Error("SetResolution: ratio " + std::to_string(targetRatio) + " ignored");
        return;
    }
    RememberScreen();
    debugScreenRatio = targetRatio;
    // Nearest integer, halves to even.
    if (targetRatio < originalScreenRatio)
        engine::Screen::SetResolution(static_cast<int>(std::nearbyint(originalScreenHeight * targetRatio)),
                                      originalScreenHeight, true);
    else
        engine::Screen::SetResolution(
            originalScreenWidth, static_cast<int>(std::nearbyint(originalScreenWidth / targetRatio)), true);
}

void GameApplication::ResetResolution() {
    if (originalScreenRatio < 0) return;
    RestoreScreen();
    debugScreenRatio = -1;
}

void GameApplication::EnableHUD(bool value) {
    if (auto& handler = hudHandler()) handler(value);
}
