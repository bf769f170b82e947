#pragma once
// Files of the persistent-data folder and whole-file reads by full path.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Nubrisk::Utils {

bool IsSaveFileExist(std::string_view fileName);
// False when the file does not exist (nothing logged) or cannot be deleted (logged).
bool DeleteSaveFile(std::string_view fileName);
// "" when the file does not exist.
std::string LoadTextFile(const std::string& dataPath);
// None when the file does not exist.
std::optional<std::vector<uint8_t>> LoadDataFile(const std::string& dataPath);

}  // namespace Nubrisk::Utils
