#pragma once
// The preference keys of the game, in one place so that writers and readers agree.
#include <string_view>

namespace Nubrisk::SDK {

struct SaveString {
    static constexpr std::string_view CFGID = "CFGID";
    static constexpr std::string_view NBUID = "NBUID";
    static constexpr std::string_view CONFIG_URL = "ConfigURL";
    static constexpr std::string_view AUDIO_SETTING = "AUDIO_SETTING";
    static constexpr std::string_view BUILD_NUMBER = "BUILD_NUMBER";
    static constexpr std::string_view LANGUAGE = "LANGUAGE";
};

}  // namespace Nubrisk::SDK
