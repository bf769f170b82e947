#pragma once
// The one object of the start-up scene that brings the app up: it checks for the build settings, starts
// attribution and tracking, then runs the start-up routine (splash, save file, device identity, texts, user
// id, version check, configuration from the backend or the offline copy, at least 3 s of splash, the game
// view, music). It applies each configuration that arrives and, once up, retries the online requests when the
// app regains focus.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/BootServices.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "sdk/GameConfig.h"
#include "sdk/GameInfo.h"
#include "sdk/SingletonPersistent.h"

class GameView;

class Boot : public Nubrisk::Utilities::SingletonPersistent<Boot> {
public:
    static constexpr std::string_view TAG = "[Boot]";
    static constexpr std::string_view MISSING_GAME_INFO = "Please add your GameInfo object to run the game";
    static constexpr std::string_view SPLASH_VIEW = "UI/Views/Splash";
    static constexpr std::string_view GAME_VIEW = "UI/Views/GameView";
    static constexpr double MIN_SPLASH_SECONDS = 3.0;
    static constexpr int BOOT_FRAME_RATE = 45;

    // The build settings record, read at creation from this file (under the assets folder unless absolute);
    // empty names none.
    std::string gameInfoPath;
    std::shared_ptr<const Nubrisk::GameInfo> gameInfo;
    bool ForceTestOfflineData = false;

    // A level list that replaces every configuration's list (the --levels option).
    static inline std::optional<std::vector<std::string>> levelsOverride;
    // The splash's shortest time (the --splash option); 0 shows no splash (scripted runs).
    static inline double splashSeconds = MIN_SPLASH_SECONDS;

    bool IsInternetConnected() const { return isInternetConnected; }
    void IsInternetConnected(bool value) { isInternetConnected = value; }
    bool IsBootLoaded() const { return isBootLoaded; }
    GameView* gameView() const;

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    void OnNBUIDCallback(const std::string& nbuid);
    void OnGameConfigResponse(const Nubrisk::GameConfig& config);
    void OnInternetConnectionResponse(bool isConnected);

    // Seconds of the run clock at step 2 of the routine, and how long the start took (step 14); tests and the
    // start-up benchmark read them.
    double startLoadingTime = 0;
    std::optional<double> loadingTime;

private:
    engine::Routine StartUp();
    engine::Routine LoadOfflineConfig();
    void SendEvent(const std::string& name, std::optional<std::string> value = std::nullopt);
    BootServices::ConfigCallback ConfigCallback();
    BootServices::IdCallback IdCallback();

    bool isInternetConnected = false;
    bool isBootLoaded = false;
    bool isDeviceReady = false;
    bool hasGameInfo = false;
    engine::Ref<GameView> gameView_;
};
