/*
 * Checks how locale names, locale variables and os-release text are turned into facts about the
 * device. The parsers take their input as arguments, so most cases run on tables of made-up text
 * and do not depend on the machine. Only the last test reads the running system, and it checks no
 * more than what holds on any Linux.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/device/SystemFacts.h"

using namespace engine;

namespace {

TEST(SystemFacts, LocaleNamesGiveLanguageAndCountry) {
    struct Case {
        const char* name;
        const char* language;
        const char* country;
    };
    // The codeset after the dot and the modifier after the at sign are dropped: "sr_RS@latin"
    // gives "sr" and "RS". A digit in the language spoils the whole name, so "e1_US" gives "en"
    // and no country rather than "US".
    const Case cases[] = {
        {"vi_VN.UTF-8", "vi", "VN"},
        {"en_US", "en", "US"},
        {"pt_BR.utf8", "pt", "BR"},
        {"sr_RS@latin", "sr", "RS"},
        {"de", "de", ""},
        {"fil_PH.UTF-8", "fil", "PH"},
        {"EN_gb", "en", "GB"},  // cases normalised
        // The defaults: no locale, the C locale, or not a locale name at all.
        {"", "en", ""},
        {"C", "en", ""},
        {"C.UTF-8", "en", ""},
        {"POSIX", "en", ""},
        {"english", "en", ""},
        {"en_USA", "en", ""},
        {"e1_US", "en", ""},
    };
    for (auto& c : cases) {
        Locale l = ParseLocaleName(c.name);
        EXPECT_EQ(l.language, c.language) << c.name;
        EXPECT_EQ(l.country, c.country) << c.name;
    }
}

TEST(SystemFacts, LocaleVariablesInTheOrderTheCLibraryReadsThem) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* language;
        const char* country;
    };
    const Case cases[] = {
        {{{"LANG", "vi_VN.UTF-8"}}, "vi", "VN"},
        {{{"LANG", "vi_VN.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr", "FR"},
        {{{"LANG", "vi_VN.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "de_DE"}}, "de", "DE"},
        {{{"LANG", "vi_VN.UTF-8"}, {"LC_ALL", ""}}, "vi", "VN"},  // empty counts as unset
        {{{"LANG", "C"}}, "en", ""},
        {{}, "en", ""},
    };
    for (auto& c : cases) {
        // Behaves like getenv: null for a variable that is not set, otherwise a pointer into the
        // string held by the case, which stays valid for the call below.
        auto get = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        Locale l = LocaleFromEnvironment(get);
        EXPECT_EQ(l.language, c.language) << c.env.size();
        EXPECT_EQ(l.country, c.country) << c.env.size();
    }
}

TEST(SystemFacts, OsReleaseNameFromItsFields) {
    // PRETTY_NAME wins although NAME and VERSION_ID come before it, and the quotes around the
    // value are removed.
    EXPECT_EQ(OsReleaseName("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nPRETTY_NAME=\"Debian GNU/Linux 12 "
                            "(bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    // Without PRETTY_NAME the name and the version are joined by a space; the comment line is
    // passed over.
    EXPECT_EQ(OsReleaseName("# comment\nNAME=Fedora\nVERSION_ID=40\n"), "Fedora 40");
    // The file text here is 'Say \"hi\"' in single quotes: the outer quotes go and the backslash
    // escapes are resolved.
    EXPECT_EQ(OsReleaseName("PRETTY_NAME='Say \\\"hi\\\"'\n"), "Say \"hi\"");
    EXPECT_EQ(OsReleaseName("garbage\n\n"), "");
}

TEST(SystemFacts, TheRunningSystemDescribesItself) {
    EXPECT_FALSE(ReadDeviceModel().empty());
    EXPECT_NE(ReadOperatingSystem().find("Linux"), std::string::npos) << ReadOperatingSystem();
}

}  // namespace
