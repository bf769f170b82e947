/*
 * Turns the "characters" object of a font entry into two sets of code points, one with everything
 * asked for and one with the text files' characters alone. FromJson walks the members and handles
 * each kind in its own branch: ranges are parsed as hexadecimal, encoding rows are enumerated cell
 * by cell, and texts are read and decoded. The last two share Convert, which runs bytes through an
 * iconv converter owned by a smart pointer. Errors leave as exceptions, except for a text file
 * that does not exist and a cell with no character, which are passed over.
 */
#include "tools/zombie-data/CharacterSet.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tools/zombie-data/DataFiles.h"

namespace {

// Lets a unique_ptr own the iconv handle, so it is closed on every way out, exceptions included.
struct IconvDeleter {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Converter = std::unique_ptr<void, IconvDeleter>;

// The target names its byte order on purpose: plain UTF-32 may begin the output with a byte order
// mark, and Convert assembles the bytes as little-endian.
Converter OpenConverter(const std::string& from) {
    iconv_t cd = iconv_open("UTF-32LE", from.c_str());
    // iconv reports failure as -1, not null. The test must come before the wrapping, or the
    // deleter would close an invalid handle.
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("encoding \"" + from + "\" is not known to iconv: " + std::strerror(errno));
    return Converter(cd);
}

// The code points of some bytes in an encoding; false when the bytes are not valid in it.
bool Convert(void* cd, const char* bytes, size_t length, std::u32string& out) {
    // Returns the converter to its initial state, since FromJson uses one converter for many cells
    // and an earlier one may have failed midway.
    iconv(static_cast<iconv_t>(cd), nullptr, nullptr, nullptr, nullptr);
    std::string in(bytes, length);
    // One input byte yields at most one code point of four bytes, so the output cannot run out of
    // room; two bytes of input get 16.
    std::string buffer(length * 4 + 8, '\0');
    char* ip = in.data();
    size_t il = in.size();
    char* op = buffer.data();
    size_t ol = buffer.size();
    // Leaves `out` untouched on failure, because code points are appended only after the whole
    // input has converted.
    if (iconv(static_cast<iconv_t>(cd), &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0)
        return false;
    size_t produced = (buffer.size() - ol) / 4;
    for (size_t i = 0; i < produced; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(buffer.data() + 4 * i);
        // Lowest byte first: 42 30 00 00 becomes U+3042.
        out.push_back(static_cast<char32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24)));
    }
    return true;
}

// `entry` is the full range text and serves the error message only.
char32_t ParseCodePoint(const std::string& hex, const std::string& entry) {
    size_t used = 0;
    unsigned long v = 0;
    try {
        v = std::stoul(hex, &used, 16);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoul stops quietly at the first character it cannot use, so "30G0" would pass as 0x30;
    // comparing the used length with the whole string refuses it. The upper bound is the last
    // Unicode code point.
    if (used == 0 || used != hex.size() || v > 0x10FFFF)
        throw std::runtime_error("range \"" + entry + "\" is not hexadecimal code points");
    return static_cast<char32_t>(v);
}

}  // namespace

std::u32string CharacterSet::DecodeUtf8(const std::string& utf8) {
    Converter cd = OpenConverter("UTF-8");
    std::u32string out;
    if (!Convert(cd.get(), utf8.data(), utf8.size(), out)) throw std::runtime_error("malformed UTF-8");
    return out;
}

CharacterSet CharacterSet::FromJson(const nlohmann::ordered_json& characters,
                                    const std::filesystem::path& base) {
    CharacterSet set;
    if (!characters.is_object()) throw std::runtime_error("\"characters\" must be an object");
    for (const auto& [key, value] : characters.items()) {
        if (key.starts_with("//")) continue;
        if (!value.is_array()) throw std::runtime_error("\"characters\"." + key + " must be an array");
        if (key == "ranges") {
            for (const auto& r : value) {
                std::string text = r.get<std::string>();
                size_t dash = text.find('-');
                // For a single code point `dash` is npos, and substr then returns the whole text.
                char32_t first = ParseCodePoint(text.substr(0, dash), text);
                char32_t last =
                    dash == std::string::npos ? first : ParseCodePoint(text.substr(dash + 1), text);
                if (last < first) throw std::runtime_error("range \"" + text + "\" runs backwards");
                // Both ends are included, so 3040-309F adds 96 code points.
                for (char32_t c = first; c <= last; ++c) set.all.insert(c);
            }
        } else if (key == "encodingRows") {
            for (const auto& rows : value) {
                std::string encoding = rows.at("encoding").get<std::string>();
                int first = rows.at("first").get<int>(), last = rows.at("last").get<int>();
                if (first < 1 || last > 94 || last < first)
                    throw std::runtime_error(encoding + " rows " + std::to_string(first) + "-" +
                                             std::to_string(last) + " are not within 1-94");
                Converter cd = OpenConverter(encoding);
                for (int row = first; row <= last; ++row)
                    for (int cell = 1; cell <= 94; ++cell) {
                        // Rows and cells 1-94 map to bytes 0xA1-0xFE; row 16, cell 1 is the pair
                        // B0 A1.
                        const char pair[2] = {static_cast<char>(0xA0 + row), static_cast<char>(0xA0 + cell)};
                        std::u32string cps;
                        // Unassigned cells are not characters of the set.
                        if (Convert(cd.get(), pair, 2, cps))
                            for (char32_t c : cps) set.all.insert(c);
                    }
            }
        } else if (key == "texts") {
            for (const auto& t : value) {
                std::filesystem::path path = base / t.get<std::string>();
                std::error_code ec;
                if (!std::filesystem::exists(path, ec)) {
                    std::printf("zombie-data: note: %s does not exist (yet); its characters are not added\n",
                                path.string().c_str());
                    continue;
                }
                std::u32string cps;
                try {
                    cps = DecodeUtf8(DataFiles::ReadText(path));
                } catch (const std::runtime_error& e) {
                    throw std::runtime_error(path.string() + ": " + e.what());
                }
                // Control characters, line breaks and the plain space are left out, so a font that
                // needs U+0020 must get it from a range.
                for (char32_t c : cps)
                    if (c > U' ') {
                        set.all.insert(c);
                        // Whatever enters `texts` also enters `all`, so the cut asks for each
                        // character that PackFont later checks.
                        set.texts.insert(c);
                    }
            }
        } else {
            throw std::runtime_error("\"characters\" has an unknown member \"" + key + "\"");
        }
    }
    return set;
}
