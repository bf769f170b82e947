#pragma once

#include <string_view>

namespace Nubrisk {

// The library (.NET assembly) name every stored record of the game carries in its binary object streams.
// Readers match records by class name only, so changing this does not orphan files already written.
inline constexpr std::string_view RECORD_LIBRARY =
    "ZombieParty, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

}  // namespace Nubrisk
