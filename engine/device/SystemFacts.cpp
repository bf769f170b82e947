/*
 * Turns raw system text into locale, operating system and model facts. The parsers work on views
 * of the caller's text and return owned strings, so results outlive the input. The readers fetch
 * files and fall back to uname when these are missing or say nothing useful.
 */
#include "engine/device/SystemFacts.h"

#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/FileSystem.h"

namespace engine {
namespace {

// True for an empty view, so callers check the length themselves.
bool AllLetters(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalpha(c); });
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// One os-release value: plain, or in double or single quotes with backslash escapes.
std::string Unquote(std::string_view value) {
    value = Trim(value);
    // The length test keeps a lone quote character from serving as both opening and closing quote.
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
        return std::string(value);
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        // Skips the backslash and keeps what follows, so "a\"b" in quotes gives a"b. A backslash
        // right before the closing quote is kept as text, since there is nothing left inside to
        // escape.
        if (value[i] == '\\' && i + 2 < value.size()) ++i;
        out += value[i];
    }
    return out;
}

struct utsname Uname() {
    struct utsname u {};
    // On failure the zeroed fields read as empty strings.
    if (uname(&u) != 0) u = {};
    return u;
}

}  // namespace

Locale ParseLocaleName(std::string_view name) {
    Locale out;
    // Cuts codeset and modifier in one step: "vi_VN.UTF-8" leaves "vi_VN", and a name with neither
    // stays whole.
    std::string_view base = name.substr(0, name.find_first_of(".@"));
    std::string_view language = base.substr(0, base.find('_'));
    std::string_view country =
        base.find('_') == std::string_view::npos ? "" : base.substr(base.find('_') + 1);
    if (language.size() < 2 || language.size() > 3 || !AllLetters(language)) return out;  // "C", "POSIX", ""
    // A bad country discards the language too: "zh_Hant" gives the defaults, not "zh". An empty
    // country, as in "de" or "de_", is accepted.
    if (!country.empty() && (country.size() != 2 || !AllLetters(country))) return out;
    out.language = Lower(language);
    out.country = Upper(country);
    return out;
}

Locale LocaleFromEnvironment(const std::function<const char*(const char*)>& getenv) {
    // The first non-empty variable decides even if it does not parse, so LC_ALL=C gives the
    // defaults although LANG may name a language.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = getenv(variable); value && *value) return ParseLocaleName(value);
    return {};
}

std::string OsReleaseName(std::string_view text) {
    std::string pretty, name, version;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // Each pass removes one line, and a last line without a newline empties the text, which
        // ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        size_t eq = line.find('=');
        if (line.empty() || line.front() == '#' || eq == std::string_view::npos) continue;
        std::string_view key = line.substr(0, eq);
        // A key that appears twice keeps its last value.
        if (key == "PRETTY_NAME") pretty = Unquote(line.substr(eq + 1));
        if (key == "NAME") name = Unquote(line.substr(eq + 1));
        if (key == "VERSION_ID") version = Unquote(line.substr(eq + 1));
    }
    if (!pretty.empty()) return pretty;
    if (!name.empty() && !version.empty()) return name + " " + version;
    return name;
}

std::string ReadOperatingSystem() {
    std::string distribution;
    // The second path is tried only when the first cannot be read or yields no name.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        if (auto text = FileSystem::ReadText(path)) distribution = OsReleaseName(*text);
        if (!distribution.empty()) break;
    }
    struct utsname u = Uname();
    std::string kernel = std::string(u.sysname) + " " + u.release;
    return distribution.empty() ? kernel : distribution + " / " + kernel;
}

std::string ReadDeviceModel() {
    // Boards without a real name carry the maker's placeholders.
    static constexpr std::array<std::string_view, 4> kPlaceholders = {
        "to be filled by o.e.m.", "system product name", "default string", "not applicable"};
    if (auto text = FileSystem::ReadText("/sys/devices/virtual/dmi/id/product_name")) {
        std::string model(Trim(*text));
        // Lower-cased only for the comparison, as the placeholders are listed in lower case; the
        // model is returned with its own spelling.
        std::string lower = Lower(model);
        if (!model.empty() &&
            std::find(kPlaceholders.begin(), kPlaceholders.end(), lower) == kPlaceholders.end())
            return model;
    }
    // Reached when the file is unreadable, blank or holds a placeholder.
    struct utsname u = Uname();
    return std::string(u.sysname) + " " + u.machine;
}

}  // namespace engine
