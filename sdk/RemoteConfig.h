#pragma once
// The game's tunable settings (GameConfig): asked of the backend (which configuration applies to this app,
// build and user, then that file, directly or through the backend's proxy), else the offline copy
// "save.bin", else the default shipped in StreamingAssets/Config/data.bin. Every load ends in the caller's
// callback unless a load is already running; the callback may run twice in a run (offline first, online
// later).
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "sdk/GameConfig.h"
#include "sdk/GameInfo.h"
#include "sdk/Singleton.h"

namespace Nubrisk::SDK {

class RemoteConfig : public Utilities::Singleton<RemoteConfig> {
public:
    using ConfigCallback = std::function<void(const GameConfig&)>;

    static constexpr std::string_view CONFIG_FILE = "save.bin";
    static constexpr std::string_view PROXY_PATH = "game/proxy?link=";

    // Routines; start them on a component (or Routines::Get().Start).
    engine::Routine StartLoadingConfig(GameInfo gameInfo, ConfigCallback callbackRes);
    // A second chance after an offline start or a failed lookup: only while no online answer settled.
    engine::Routine StartCheckingNewConfig(GameInfo gameInfo, ConfigCallback callbackRes);
    engine::Routine LoadOfflineConfig(ConfigCallback callbackRes, bool forceLoadDefault);
    engine::Routine LoadOnlineConfig(std::string url, ConfigCallback callbackRes, bool forceLoadDefault);
    engine::Routine RetryingWithProxyURL(std::string URL,
                                         std::function<void(const std::string&)> callbackDone);
    engine::Routine LoadStreamingAssetConfig(ConfigCallback callbackRes);

    // The backend's proxy prefix, set from the GameInfo of the running load: base address + PROXY_PATH.
    std::string PROXY_URL;
    bool isOnlineConfigLoaded = false;
    bool isRequestingConfig = false;
};

}  // namespace Nubrisk::SDK
