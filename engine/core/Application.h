#pragma once
// Where the app's files live: the assets folder (read-only data, scenes, templates), its StreamingAssets
// subfolder (the shipped-data folder) and the persistent-data folder (save files, preferences).
#include <string>

namespace engine {

class Application {
public:
    static const std::string& dataPath();            // the assets folder
    static std::string streamingAssetsPath();        // dataPath()/StreamingAssets
    static const std::string& persistentDataPath();  // created on first use
    static void SetDataPath(std::string path);
    static void SetPersistentDataPath(std::string path);
    static std::string version;
    static std::string identifier;

    // Default persistent folder: $XDG_DATA_HOME/zombie-party or ~/.local/share/zombie-party.
    static std::string DefaultPersistentDataPath();
    // The assets folder next to the executable's build tree, or $ZP_ASSETS.
    static std::string DefaultDataPath();
};

}  // namespace engine
