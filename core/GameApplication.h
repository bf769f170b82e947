#pragma once
// The level progression of the whole run: the order of play built from the configuration's level names
// (played levels skipped, neighbours of one kind spread apart), the played levels remembered as MD5 hashes in
// "game.bin", the current game, push-registration threshold, and the hidden debug mode with its console.
// The order itself (PlayOrder), the save file's bytes (SaveFileCodec) and the console commands (DevCommands)
// live in their own units; this class holds the state and does the file and engine work.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/BaseGame.h"
#include "core/LevelHash.h"
#include "core/SaveFileCodec.h"
#include "engine/core/DevConsole.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "sdk/SingletonPersistentAutoCreate.h"

struct evp_md_ctx_st;
class BasicEvent;

class GameApplication : public Nubrisk::Utilities::SingletonPersistentAutoCreate<GameApplication> {
public:
    // The 16 bytes of a name's MD5 digest as two little-endian halves, ordered by high then low.
    using LevelHash = ::LevelHash;

    static constexpr int DATA_VERSION = 1;
    static inline std::string SAVED_FILE_NAME = "game.bin";
    // The count field is 16 bits wide.
    static constexpr size_t MAX_SAVED_LEVELS = SaveFileCodec::MAX_RECORDS;

    BasicEvent* InitPushMessagingEvent = nullptr;
    int PushNotificationMinLevel = 15;
    bool hasRegisteredPN = false;
    bool hasSetupAdNetworks = false;
    std::set<LevelHash> savedLevelHashes;
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> md5Hasher{nullptr, nullptr};
    std::optional<std::vector<std::string>> levelList;  // none until the first configuration
    std::optional<std::vector<LevelHash>> levelHashList;
    std::vector<int> levelIndices;  // the order of play: indices into levelList of the levels not yet played
    int startLevelNumber = 0;
    int levelIndexPos = 0;  // -1: before the first level; at or past the count: past the end
    int numPlayedLevels = 0;
    engine::Ref<BaseGame::BaseGame> currentGame;
    std::string debugCode;
    bool isDebugMode = false;
    float debugScreenRatio = -1;
    int originalScreenWidth = 0;
    int originalScreenHeight = 0;
    float originalScreenRatio = -1;
    engine::Ref<engine::DevConsole> terminal;
    bool isAtTestLevel = false;
    std::string testLevelName;
    int testLevelNumber = -1;
    std::optional<std::vector<std::string>> scenesInBuild;  // none when the app was given no build list

    // Creation: digest object, scene catalogue, the push channel when data named none.
    void Awake() override;

    void GenerateLevelList(std::vector<std::string> names);
    void UpdateLevelList();
    void LoadData();
    void SaveData();
    // Ends once a level list has arrived.
    engine::Routine WaitForData();

    void BeginLevel() { levelIndexPos = 0; }
    bool NextLevel();
    std::string GetLevelName() const;
    int GetLevelNumber() const;
    int GetLevelIndex() const;
    bool IsAtEndLevel() const { return levelIndexPos >= Count() - 1; }
    bool HasScene(std::string_view name) const;
    bool IsAtTestLevel() const { return !testLevelName.empty(); }

    void SetCurrentGame(BaseGame::BaseGame* game) { currentGame = game; }
    BaseGame::BaseGame* GetCurrentGame() const { return currentGame.Get(); }

    void SetDebugCode(std::string code) { debugCode = std::move(code); }
    const std::string& GetDebugCode() const { return debugCode; }
    bool IsDebugMode() const { return isDebugMode; }
    void EnableDebugMode();
    void ShowTerminal();

    void RegisterPN();
    void SetupAdNetworks() { hasSetupAdNetworks = true; }
    bool HasSetupAdNetworks() const { return hasSetupAdNetworks; }

    // A ratio that would leave a side of the screen under one pixel is refused with an error line.
    void SetResolution(float targetRatio);
    void ResetResolution();
    void EnableHUD(bool value);

    // Seams filled by parts built later: the game view shows or hides its HUD elements; the ad-mediation
    // wrapper turns adverts off when debug mode comes on. Unset, the calls do nothing.
    static void SetHUDHandler(std::function<void(bool)> handler);
    static void SetAdsOffHandler(std::function<void()> handler);

    LevelHash HashOf(std::string_view name);
    // "RidgeGlide_1" is of kind "RidgeGlide": the name up to its last "_".
    static std::string KindOf(std::string_view name);
    static std::string SavePath();
    // Ends the running level as won (the console's "next" and the scripts' "win").
    void WinCurrentGame();

private:
    friend class DevCommands;
    int Count() const { return static_cast<int>(levelIndices.size()); }
    void RememberScreen();
    void RestoreScreen();
};
