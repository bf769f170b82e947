#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The strict UTF-8 rules .NET's encoder follows when it writes: no overlong forms, no surrogates, nothing
// above U+10FFFF. Streams are checked with them so that every string the reader hands on is valid text.
namespace engine::nrbf::utf8 {

bool IsValid(std::string_view text);
// Length of the sequence that starts with `lead` (1 to 4), or 0 when `lead` cannot start one.
int SequenceLength(uint8_t lead);
// Decodes one complete sequence of SequenceLength(text[0]) bytes; false when it is not valid.
bool Decode(std::string_view text, char32_t& codePoint);
// False (and nothing appended) for surrogates and values above U+10FFFF.
bool Append(std::string& out, char32_t codePoint);

}  // namespace engine::nrbf::utf8
