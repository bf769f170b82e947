#pragma once
// The texts and fonts of the current language. Every user-visible text comes from GetTextWithID, which
// answers the id itself until a table is loaded or when the table lacks it. The table is class-wide, so it
// outlives the entity that loaded it; loading another language replaces it whole, and only once that
// language's file was read.
//
// Start-up calls Initialize() once the device facts are known: the device's language (Vietnamese gives "VI",
// anything else "EN") is loaded from Localizations/<CODE>.txt in the shipped-data folder, and saved under
// the preference "LANGUAGE" (written for the record; the language at start is always the device's).
// JA, ZH and KO draw with a font from their font bundle (LanguageInfo::bundlePath), with the English font
// behind it for the characters it lacks; a bundle that cannot be loaded leaves them on the default font.
//
// Loading finishes on later frames; the text components (AutoLoadLocalization...) read the table when they
// are enabled.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "localisation/LanguageData.h"
#include "localisation/LocalizationFile.h"
#include "sdk/SingletonBehavior.h"

namespace engine {
struct Locale;
}
namespace Nubrisk::Utils {
class AssetBundle;
}

class Localization : public Nubrisk::Utilities::SingletonBehavior<Localization> {
public:
    static constexpr std::string_view TAG = "[Localization]";
    // Where a language's texts are, relative to the shipped-data folder; {0} is the language code.
    static constexpr std::string_view FILE_PATH_FORMAT = "Localizations/{0}.txt";

    // The language table; when a scene leaves it out, the shipped one (LanguageData::DEFAULT_PATH).
    std::shared_ptr<LanguageData> languageData;

    // The text of the current language for `id`, or `id` itself when there is none.
    static std::string GetTextWithID(std::string_view id);
    static const TextTable& contents() { return Contents(); }

    void Initialize();
    std::string GetSystemLanguage() const;
    void LoadLanguage(const std::string& language, bool forceLoad = false,
                      std::function<void()> callbackDone = nullptr);
    // Lets go of the bundle fonts of the current language (only JA, ZH and KO have any).
    void CleanCurrentLanguage();
    engine::Routine LoadingFontInfo(std::string language, std::function<void()> callbackDone);

    const std::string& CurrentLanguage() const { return curLanguage; }
    LanguageInfo* CurrentLanguageInfo() const { return curLanguageInfo; }
    const std::shared_ptr<Nubrisk::Utils::AssetBundle>& FontBundle() const { return fontBundle; }

    // "VI" for a Vietnamese locale, otherwise "EN".
    static std::string LanguageForLocale(const engine::Locale& locale);
    // The languages whose font comes from a font bundle.
    static bool UsesFontBundle(std::string_view language);
    static std::string FilePath(std::string_view language);
    // Replaces the table with a file's entries and logs each line that could not be read; false (table
    // kept) when the text is empty.
    static bool ApplyFile(std::string_view language, std::string_view fileText);

private:
    static TextTable& Contents();
    LanguageData* Table();

    std::string curLanguage;
    LanguageInfo* curLanguageInfo = nullptr;  // an entry of curLanguageTable
    std::shared_ptr<LanguageData> curLanguageTable;
    std::shared_ptr<Nubrisk::Utils::AssetBundle> fontBundle;
};
