/*
 * Makes, checks and stores random identifiers. LoadOrMakeId trusts a stored id only if IsIdOfForm
 * accepts it, and otherwise writes a fresh one from MakeRandomId. The maker and the checker must
 * agree on digit case, dash places and the fixed bits, or each run would reject the id kept by the
 * last.
 */
#include "engine/device/KeptId.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

bool IsIdOfForm(std::string_view text, IdForm form) {
    if (form == IdForm::Hex32) return text.size() == 32 && std::all_of(text.begin(), text.end(), IsHexDigit);
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !IsHexDigit(text[i])) return false;
    }
    // Index 14 is the high digit of byte 6 and index 19 that of byte 8, the two that MakeRandomId
    // fixes.
    return text[14] == '4' && std::string_view("89ab").find(text[19]) != std::string_view::npos;
}

std::string MakeRandomId(IdForm form) {
    std::random_device entropy;
    unsigned char bytes[16];
    for (size_t i = 0; i < sizeof bytes; i += 4) {
        uint32_t word = entropy();
        for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
    }
    if (form == IdForm::Uuid) {
        // 0xab becomes 0x4b here, and 0xff in byte 8 becomes 0xbf.
        bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
        bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    }
    std::string out;
    for (size_t i = 0; i < sizeof bytes; ++i) {
        // Two digits per byte put these dashes at text positions 8, 13, 18 and 23.
        if (form == IdForm::Uuid && (i == 4 || i == 6 || i == 8 || i == 10)) out += '-';
        out += fmt::format("{:02x}", bytes[i]);
    }
    return out;
}

std::string LoadOrMakeId(const std::string& path, IdForm form, std::string_view what) {
    if (FileSystem::Exists(path)) {
        auto text = FileSystem::ReadText(path);
        // A file that exists but cannot be read gives an empty id, which fails the form check and
        // counts as damaged.
        std::string_view id = text ? std::string_view(*text) : std::string_view();
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.remove_suffix(1);
        if (IsIdOfForm(id, form)) return std::string(id);
        Log::Warning(
            fmt::format("Device: the {} file {} is damaged; a new {} replaces it", what, path, what));
    }
    std::string id = MakeRandomId(form);
    // An empty string from WriteAtomic means success. On failure the id is still returned, but the
    // next run cannot find it.
    if (std::string error = FileSystem::WriteAtomic(path, id + "\n"); !error.empty())
        Log::Error(
            fmt::format("Device: the new {} could not be kept ({}); it lasts for this run", what, error));
    else
        Log::Info(fmt::format("Device: made a new {}", what));
    return id;
}

}  // namespace engine
