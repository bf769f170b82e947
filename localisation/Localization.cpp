/*
 * Switches the game's language: its texts, and for some languages a font read from a bundle.
 * LoadLanguage drops the old bundle font, saves the choice, finds the table entry and starts
 * LoadingFontInfo, which reads the bundle first, then the text file, and runs the callback at the
 * end of a frame. The texts are static, so GetTextWithID works without an instance, while the
 * fonts are written into the shared language table. Code that needs the new texts must wait for
 * the callback, not for LoadLanguage to return.
 */
#include "localisation/Localization.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <exception>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "engine/device/DeviceServices.h"
#include "engine/render/Font.h"
#include "sdk/Logger.h"
#include "sdk/OfflineData.h"
#include "sdk/SaveString.h"
#include "sdk/UtilsAssetBundle.h"
#include "sdk/UtilsStreamingAssets.h"

ZP_COMPONENT(Localization, "Localization.Localization") {
    type.Field("languageData", &Localization::languageData);
}

using Nubrisk::Logger;
using Nubrisk::Utils::AssetBundle;

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // plain char can give for non-ASCII bytes.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

TextTable& Localization::Contents() {
    static TextTable table;
    // A new run of the world starts without texts, as the app does.
    static const bool hooked = [] {
        // Registered once through the static initialiser, however often Contents is called. The
        // handler empties the table but keeps the object, so references to it stay valid.
        engine::World::Get().onReset.Add([] { table.clear(); });
        return true;
    }();
    (void)hooked;
    return table;
}

std::string Localization::GetTextWithID(std::string_view id) {
    const TextTable& table = Contents();
    auto it = table.find(id);
    // An unknown id comes back as its own text, so a missing translation shows up as the id on
    // screen.
    return it == table.end() ? std::string(id) : it->second;
}

std::string Localization::LanguageForLocale(const engine::Locale& locale) {
    // "vi" and "VI" both give "VI"; a device set to "ja" gets "EN", so the bundle languages are
    // never picked from the locale.
    return Lower(locale.language) == "vi" ? "VI" : "EN";
}

bool Localization::UsesFontBundle(std::string_view language) {
    return language == "JA" || language == "ZH" || language == "KO";
}

std::string Localization::FilePath(std::string_view language) {
    return fmt::format(fmt::runtime(FILE_PATH_FORMAT), language);
}

std::string Localization::GetSystemLanguage() const {
    return LanguageForLocale(engine::DeviceServices::Get().GetLocale());
}

void Localization::Initialize() {
    curLanguage = GetSystemLanguage();
    // The load is forced because curLanguage was just set to the same value, and LoadLanguage
    // would otherwise return early.
    LoadLanguage(curLanguage, true);
}

LanguageData* Localization::Table() {
    // A failed load leaves the pointer null, so the next call tries again.
    if (!languageData) languageData = LanguageData::Load(LanguageData::DEFAULT_PATH);
    return languageData.get();
}

void Localization::CleanCurrentLanguage() {
    // Other languages have their fonts from the table itself, and no later load would put them
    // back if they were cleared here.
    if (!UsesFontBundle(curLanguage)) return;
    // The fonts and materials already on texts keep working; only the bundle's bytes go.
    if (fontBundle) fontBundle->Unload();
    fontBundle = nullptr;
    if (curLanguageInfo) {
        curLanguageInfo->RegularFont = nullptr;
        curLanguageInfo->OutlineMaterial = nullptr;
        curLanguageInfo->RegularMaterial = nullptr;
    }
}

void Localization::LoadLanguage(const std::string& language, bool forceLoad,
                                std::function<void()> callbackDone) {
    if (language == curLanguage && !forceLoad) {
        // Here the callback runs before LoadLanguage returns; after a real load it runs later,
        // from the routine.
        if (callbackDone) callbackDone();
        return;
    }
    CleanCurrentLanguage();
    Nubrisk::OfflineData::SetString(Nubrisk::SDK::SaveString::LANGUAGE, language);

    LanguageData* table = Table();
    try {
        if (!table)
            throw std::runtime_error("Language " + language + " has not supported yet (no language table)");
        curLanguageInfo = &table->GetLanguageInfo(language);
    } catch (const std::exception& e) {
        Logger::Error(e.what(), TAG);
        return;
    }
    // curLanguageInfo points into this table, so the table is held even if languageData is later
    // replaced.
    curLanguageTable = languageData;
    curLanguage = language;
    StartRoutine(LoadingFontInfo(language, std::move(callbackDone)));
}

bool Localization::ApplyFile(std::string_view language, std::string_view fileText) {
    // An empty text leaves the previous language's texts in place.
    if (fileText.empty()) {
        // Warnings are silent in this build, and a language without texts must leave a trace.
        Logger::Error("Cannot find language " + std::string(language), TAG);
        return false;
    }
    LocalizationFile file = LocalizationFile::Parse(fileText);
    for (const LocalizationFile::BadLine& bad : file.badLines)
        Logger::Error(bad.id + "-line " + std::to_string(bad.number) + " " + bad.reason, TAG);
    // The table is replaced, not merged: an id the new file lacks shows as the id, not in the old
    // language.
    Contents() = std::move(file.texts);
    Logger::Info("Init language done", TAG);
    return true;
}

engine::Routine Localization::LoadingFontInfo(std::string language, std::function<void()> callbackDone) {
    // The component can be destroyed during any wait below, so self is checked after each one
    // before members are used.
    engine::Ref<Localization> self = this;
    // The callbacks are named before they are awaited: g++ 12 destroys a temporary lambda inside a co_await
    // expression twice.
    if (UsesFontBundle(language) && curLanguageInfo) {
        // The entry lives in the table, which stays held while the bundle is read.
        std::shared_ptr<LanguageData> table = curLanguageTable;
        // Kept in a local because another LoadLanguage may change curLanguageInfo during the wait;
        // the fonts still go to the entry they were read for.
        LanguageInfo* info = curLanguageInfo;
        std::function<void(std::shared_ptr<AssetBundle>)> onBundle =
            [self, table, info](std::shared_ptr<AssetBundle> bundle) {
                if (!self) return;
                self->fontBundle = bundle;
                std::shared_ptr<engine::Font> font = bundle->LoadFont(Lower(info->fontPath));
                if (font) {
                    // Characters the bundle font lacks (Latin letters with marks, symbols) are drawn in the
                    // English font.
                    std::shared_ptr<engine::Font> english;
                    if (LanguageInfo* en = table->Find("EN")) english = en->RegularFont;
                    if (!english) english = engine::Font::Default();
                    // The list is emptied first, so the font ends up with at most one fallback:
                    // the EN entry's font, or the engine default when that entry or its font is
                    // absent.
                    font->fallbackFonts.clear();
                    if (english) font->fallbackFonts.push_back(english);
                }
                info->RegularFont = font;
                info->RegularMaterial = font ? font->material : nullptr;
                info->OutlineMaterial = bundle->LoadMaterial(Lower(info->outlineMaterialPath));
            };
        std::string bundlePath = info->bundlePath;
        co_await Nubrisk::Utils::GetStreamingAssetBundle(bundlePath, onBundle);
        if (!self) co_return;
    }

    // Only the language is captured: ApplyFile works on the static texts and needs no live
    // component. Its result is not used, so callbackDone also runs when the text was empty.
    std::function<void(const std::string&)> onText = [language](const std::string& text) {
        ApplyFile(language, text);
    };
    std::string path = FilePath(language);
    co_await Nubrisk::Utils::GetStreamingAssetText(path, onText);
    if (!self) co_return;
    co_await engine::WaitForEndOfFrame();
    if (!self) co_return;
    if (callbackDone) callbackDone();
}
