#pragma once
// The characters a packed font must keep, gathered from a bundle source's "characters" object:
//   "ranges":        ["3040-309F", "0041"]  code points in hexadecimal, single or first-last
//   "encodingRows":  [{"encoding": "EUC-JP", "first": 16, "last": 47}]  every character of rows first..last
//                    of a 94 x 94 double-byte character set (EUC-JP, GB2312, EUC-KR), read through iconv:
//                    JIS X 0208 level 1, GB 2312 level 1 and the KS X 1001 hangul are the everyday sets
//   "texts":         ["../../StreamingAssets/Localizations/JA.txt"]  every character of these UTF-8 files,
//                    relative to the source file; a file that does not exist yet is skipped with a note
// Failures throw std::runtime_error naming the entry.
#include <filesystem>
#include <set>
#include <string>

#include <nlohmann/json_fwd.hpp>

struct CharacterSet {
    std::set<char32_t> all;    // everything asked for
    std::set<char32_t> texts;  // the characters of the text files alone (these must be in the font)

    static CharacterSet FromJson(const nlohmann::ordered_json& characters, const std::filesystem::path& base);
    // Code points of UTF-8 text; malformed bytes throw.
    static std::u32string DecodeUtf8(const std::string& utf8);
};
