#pragma once
// The thin bridge to the operating system and the maker's device library: connectivity, the country code,
// installed apps and short on-screen messages. On the desktop every answer comes from the engine's device
// services; the device library's country code is the locale's country.
#include <string>
#include <string_view>

namespace Nubrisk::SDK {

class NubriskSDK {
public:
    // Reachable network; `--offline` makes it false.
    static bool IsInternetConnected();
    // Upper-case country code, "" when the system does not say.
    static std::string GetCountryCode();
    static bool IsAppInstalled(std::string_view bundleID);
    static bool IsOtherAudioSourcesPlaying() { return false; }
    static void ShowToast(std::string_view message);
    static std::string GetVersion() { return "0.1.4"; }
    static void ShowReview() {}
};

}  // namespace Nubrisk::SDK
