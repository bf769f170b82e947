#pragma once
// The language table: which languages the game has and their fonts. A shared asset named by path in scene
// data ("languageData": "Data/Languages" reads assets/Data/Languages.json), or written inline as
// {"infos": [...]}. Each entry is a LanguageInfo record:
//
//   {"infos": [
//     {"Name": "EN", "RegularFont": "Default", "OutlineMaterial": "Materials/UI/TextOutline"},
//     {"Name": "JA", "bundlePath": "Fonts/JA.bundle", "fontPath": "NotoSansCJKjp",
//      "outlineMaterialPath": "NotoSansCJKjp Outline", "MediumFontSize": 46}]}
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "localisation/LanguageInfo.h"

struct LanguageData {
    static constexpr std::string_view DEFAULT_PATH = "Data/Languages";

    std::string name;  // the asset path it was read from; empty for a table written inline
    std::vector<LanguageInfo> infos;

    // The first entry named exactly `language`; throws std::runtime_error("Language XX has not supported
    // yet") when there is none.
    LanguageInfo& GetLanguageInfo(std::string_view language);
    LanguageInfo* Find(std::string_view language);  // null when there is none

    // The table at an asset path (cached, shared by everything that names it); null with an error line when
    // the file is missing or not a language table.
    static std::shared_ptr<LanguageData> Load(std::string_view path);
    // A table from its JSON text; errors are logged with `source` and the readable entries kept.
    static std::shared_ptr<LanguageData> FromJson(std::string_view json, std::string_view source);
};

template <>
struct engine::FieldCodec<std::shared_ptr<LanguageData>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<LanguageData>& out, LoadContext& ctx);
    static void Copy(const std::shared_ptr<LanguageData>& s, std::shared_ptr<LanguageData>& d,
                     CloneContext&) {
        d = s;
    }
    static void Write(const std::shared_ptr<LanguageData>& v, nlohmann::json& j);
};
