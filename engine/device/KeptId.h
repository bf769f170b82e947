#pragma once
// Identifiers made once per installation and kept in a small file of the persistent-data folder: the file
// holds the id and a newline, written whole (temp + rename). A missing file makes a new id; a damaged one
// (not an id of the expected form) makes a new id with a warning, so the device never goes without one.
// The ids come from the system's entropy (std::random_device), never from the game's seeded random source:
// they must differ between devices and must not shift the game's own random choices.
#include <string>
#include <string_view>

namespace engine {

enum class IdForm {
    Hex32,  // 32 lower-case hex digits: the unique device id
    Uuid,   // 8-4-4-4-12 lower-case hex, version 4: the advertising id
};

bool IsIdOfForm(std::string_view text, IdForm form);
std::string MakeRandomId(IdForm form);
// The id kept in `path`, made and written first when the file is missing or damaged. `what` names the id in
// log lines ("device id"); the id itself is never logged.
std::string LoadOrMakeId(const std::string& path, IdForm form, std::string_view what);

}  // namespace engine
