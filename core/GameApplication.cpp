/*
 * Keeps the player's place in a list of levels and remembers across runs which ones were finished.
 * LoadData fills the set of played hashes and GenerateLevelList builds the order of play from it,
 * so loading has to come first for played levels to be skipped. NextLevel then moves levelIndexPos
 * along that order, recording and saving each level it leaves, and the getters translate the
 * position into a name, number or index. In debug mode a test level name overrides what the
 * getters return.
 */
#include "core/GameApplication.h"

#include <openssl/evp.h>

#include <algorithm>
#include <exception>

#include "core/DevCommands.h"
#include "core/ForcedResolution.h"
#include "core/PlayOrder.h"
#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/FileSystem.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "gameplay/BasicEvent.h"
#include "sdk/Logger.h"

ZP_COMPONENT(GameApplication, "Core.GameApplication") {
    type.Field("InitPushMessagingEvent", &GameApplication::InitPushMessagingEvent);
    type.Field("PushNotificationMinLevel", &GameApplication::PushNotificationMinLevel);
}

namespace {

constexpr std::string_view SAVE_ERROR_TAG = "[Exception Catched]";
constexpr std::string_view DEFAULT_PUSH_CHANNEL = "Events/InitPushMessaging";

// A function-local static is constructed on first use, so a handler can be set even during static
// initialisation.
std::function<void(bool)>& hudHandler() {
    static std::function<void(bool)> handler;
    return handler;
}

std::function<void()>& adsOffHandler() {
    static std::function<void()> handler;
    return handler;
}

// Runs from the last byte down, so p[0] ends up lowest whatever the machine's byte order: 01 02
// followed by zeros gives 0x0201.
uint64_t ReadLittle64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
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
    // A duplicate stops here, before it allocates a digest context or builds a scene catalogue.
    if (IsDuplicate()) return;
    md5Hasher = {EVP_MD_CTX_new(), EVP_MD_CTX_free};
    savedLevelHashes.clear();
    levelIndices.clear();
    // Index 0 of the build list is the start-up scene, not a level.
    const auto& build = engine::World::Get().scenes().buildList();
    // With an empty build list scenesInBuild stays unset, and HasScene then accepts any name.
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
    // The one context serves every call because the init step resets it. Before Awake it is null,
    // which takes the failure path below and returns a default hash.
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
    return PlayOrder::KindOf(name);
}

std::string GameApplication::SavePath() {
    return engine::FileSystem::Join(engine::Application::persistentDataPath(), SAVED_FILE_NAME);
}

void GameApplication::GenerateLevelList(std::vector<std::string> names) {
    levelList = std::move(names);
    UpdateLevelList();
}

// Must run after the name list is replaced or the played hashes are cleared. levelHashList runs
// parallel to levelList, so an entry of levelIndices indexes both. The position is left alone;
// callers that need another one set it themselves.
void GameApplication::UpdateLevelList() {
    if (!levelList) {
        levelHashList.reset();
        return;
    }
    levelHashList.emplace();
    levelHashList->reserve(levelList->size());
    for (const std::string& name : *levelList) levelHashList->push_back(HashOf(name));
    PlayOrder::Order order = PlayOrder::Build(*levelList, *levelHashList, savedLevelHashes);
    levelIndices = std::move(order.levelIndices);
    numPlayedLevels = order.numPlayedLevels;
    // With 20 names and 15 still to play this gives 6, so position 0 is shown as level 6.
    startLevelNumber = static_cast<int>(levelList->size()) - Count() + 1;
}

void GameApplication::SaveData() {
    try {
        // The set is encoded before the call returns, so the background write works on its own
        // bytes and later changes to the set cannot reach it.
        SaveFileCodec::Encoded file = SaveFileCodec::Encode(savedLevelHashes, DATA_VERSION);
        if (file.dropped)
            Nubrisk::Logger::Error(std::to_string(savedLevelHashes.size()) +
                                       " played levels do not fit the save file; only the first " +
                                       std::to_string(savedLevelHashes.size() - file.dropped) + " are kept",
                                   SAVE_ERROR_TAG);
        // Whole or not at all: a crash mid-write leaves the previous file. The flush to disk runs off the
        // frame: it comes with a win, in the frame the next level starts loading.
        engine::FileSystem::WriteAtomicInBackground(SavePath(), std::move(file.bytes),
                                                    [](const std::string& error) {
                                                        // An empty error means success. The callback
                                                        // captures nothing, so it does not depend on the
                                                        // progression still being alive.
                                                        if (!error.empty())
                                                            Nubrisk::Logger::Error(error, SAVE_ERROR_TAG);
                                                    });
    } catch (const std::exception& e) {
        Nubrisk::Logger::Error(e.what(), SAVE_ERROR_TAG);
    }
}

// The set is cleared first, so a missing or unreadable file leaves no level marked as played. The
// order of play is not rebuilt here.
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
        // A damaged file keeps the hashes read before the damage.
        SaveFileCodec::Decoded file = SaveFileCodec::Decode(*bytes);
        savedLevelHashes = std::move(file.hashes);
        if (!file.problem.empty())
            Nubrisk::Logger::Error(SAVED_FILE_NAME + " " + file.problem, SAVE_ERROR_TAG);
    } catch (const std::exception& e) {
        Nubrisk::Logger::Error(e.what(), SAVE_ERROR_TAG);
    }
}

engine::Routine GameApplication::WaitForData() {
    // The wait goes through a handle because the progression may be destroyed between frames; the
    // routine then simply ends.
    engine::Ref<GameApplication> self = this;
    while (self && !self->levelList) co_await engine::NextFrame();
}

// Returns whether there is a level to play at the new position. With five levels and debug mode
// off, leaving position 4 records that level, moves to 5 and returns false; further calls return
// false and change nothing.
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
            // The position goes to 0 directly, so this path neither records the level just left
            // nor reaches RegisterPN.
            levelIndexPos = 0;
            savedLevelHashes.clear();
            SaveData();
            UpdateLevelList();
            return true;
        }
    }
    if (levelIndexPos >= Count()) return false;
    if (levelIndexPos < 0) {
        // No level was finished before the first one, so nothing is recorded.
        ++levelIndexPos;
    } else {
        // The old position is kept to look up the level being left. The order is not rebuilt after
        // the insert: that would drop the level from levelIndices and shift the positions after
        // it. Replaying a level adds nothing, as the hashes form a set.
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
        // Past the end the name is the last in the configured list, which need not be the last one
        // played.
        if (levelIndexPos >= Count()) return levelList->back();
        return (*levelList)[levelIndices[levelIndexPos]];
    }
    return {};
}

int GameApplication::GetLevelNumber() const {
    if (isDebugMode && !testLevelName.empty()) return testLevelNumber;
    // Counts in order of play, unlike GetLevelIndex: with a start number of 6, position 2 is level
    // 8.
    if (levelIndexPos < Count()) return startLevelNumber + levelIndexPos;
    return levelList ? static_cast<int>(levelList->size()) : 0;
}

int GameApplication::GetLevelIndex() const {
    if (isDebugMode && !testLevelName.empty()) return -1;
    if (levelIndexPos < 0) return -1;
    if (levelIndexPos >= Count()) return levelList ? static_cast<int>(levelList->size()) : 0;
    // The one-based place in levelList: if the order begins with index 3, position 0 gives 4.
    return levelIndices[levelIndexPos] + 1;
}

bool GameApplication::HasScene(std::string_view name) const {
    if (!scenesInBuild) return true;
    return std::find(scenesInBuild->begin(), scenesInBuild->end(), name) != scenesInBuild->end();
}

void GameApplication::RegisterPN() {
    // The sum is the number of levels passed, in earlier runs and in this one. With a minimum of
    // 15 and 10 played before, position 4 is too early and position 5 raises the event, once per
    // run.
    if (hasRegisteredPN || levelIndexPos + numPlayedLevels < PushNotificationMinLevel) return;
    hasRegisteredPN = true;
    if (InitPushMessagingEvent) InitPushMessagingEvent->Raise();
}

void GameApplication::EnableDebugMode() {
    // A second call must not create another console.
    if (isDebugMode) return;
    isDebugMode = true;
    if (auto& adsOff = adsOffHandler()) adsOff();
    isAtTestLevel = false;
    testLevelName.clear();
    testLevelNumber = -1;
    // The holder is a child of this entity, which ties the console's lifetime to the
    // progression's.
    engine::Entity* holder = engine::Entity::Create("Terminal", &entity());
    engine::DevConsole* console = holder->AddComponent<engine::DevConsole>();
    console->showButtons = true;
    console->alignRight = true;
    terminal = console;
    DevCommands::Register(*this, *console);
}

void GameApplication::ShowTerminal() {
    if (engine::DevConsole* console = terminal.Get()) console->SetState(true, true);
}

void GameApplication::WinCurrentGame() {
    // With no live game this does nothing, and state already edited by a command stays for the
    // next NextLevel.
    if (BaseGame::BaseGame* game = currentGame.Get()) game->SetWin();
}

void GameApplication::RememberScreen() {
    // Only the first call measures; a later one would take a forced size for the original.
    if (originalScreenRatio >= 0) return;
    originalScreenWidth = engine::Screen::width();
    originalScreenHeight = engine::Screen::height();
    // A height of zero gives 1, which avoids the division and still marks the screen as
    // remembered.
    originalScreenRatio =
        originalScreenHeight > 0 ? static_cast<float>(originalScreenWidth) / originalScreenHeight : 1;
}

// Needs an earlier RememberScreen, since the stored sides start at 0.
void GameApplication::RestoreScreen() {
    engine::Screen::SetResolution(originalScreenWidth, originalScreenHeight, true);
}

void GameApplication::SetResolution(float targetRatio) {
    RememberScreen();
    auto size = ForcedScreenSize(originalScreenWidth, originalScreenHeight, originalScreenRatio, targetRatio);
    if (!size) {
        Nubrisk::Logger::Error("SetResolution: ratio " + std::to_string(targetRatio) + " on a " +
                               std::to_string(originalScreenWidth) + " x " +
                               std::to_string(originalScreenHeight) +
                               " screen leaves a side under one pixel; ignored");
        return;
    }
    // Set only once the size is accepted, so a refused ratio leaves the previous one in force.
    debugScreenRatio = targetRatio;
    engine::Screen::SetResolution(size->width, size->height, true);
}

void GameApplication::ResetResolution() {
    if (originalScreenRatio < 0) return;
    RestoreScreen();
    debugScreenRatio = -1;
}

void GameApplication::EnableHUD(bool value) {
    if (auto& handler = hudHandler()) handler(value);
}
