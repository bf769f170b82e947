/*
 * Registers the language records as data, finds a language by name and loads language tables from
 * JSON. Load asks the cache first, then resolves and reads the file, parses it with FromJson and
 * caches the result. The field codec at the end sends a path through Load and reads an inline
 * object directly. A table's `name` holds its source, and Write uses it to choose between path and
 * full contents.
 */
#include "localisation/LanguageData.h"

#include <stdexcept>

#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/render/AssetCache.h"
#include "engine/render/AssetFields.h"

ZP_RECORD(LanguageInfo, "Localization.LanguageInfo") {
    type.Field("Name", &LanguageInfo::Name);
    type.Field("bundlePath", &LanguageInfo::bundlePath);
    type.Field("fontPath", &LanguageInfo::fontPath);
    type.Field("outlineMaterialPath", &LanguageInfo::outlineMaterialPath);
    type.Field("RegularFont", &LanguageInfo::RegularFont);
    type.Field("RegularMaterial", &LanguageInfo::RegularMaterial);
    type.Field("OutlineMaterial", &LanguageInfo::OutlineMaterial);
    type.Field("SuperLargeFontSize", &LanguageInfo::SuperLargeFontSize);
    type.Field("VeryLargeFontSize", &LanguageInfo::VeryLargeFontSize);
    type.Field("LargeFontSize", &LanguageInfo::LargeFontSize);
    type.Field("LargeMediumFontSize", &LanguageInfo::LargeMediumFontSize);
    type.Field("MediumFontSize", &LanguageInfo::MediumFontSize);
    type.Field("MediumSmallFontSize", &LanguageInfo::MediumSmallFontSize);
    type.Field("SmallFontSize", &LanguageInfo::SmallFontSize);
    type.Field("VerySmallFontSize", &LanguageInfo::VerySmallFontSize);
}

ZP_RECORD(LanguageData, "Localization.LanguageData") {
    type.Field("infos", &LanguageData::infos);
}

namespace {

engine::AssetCache<LanguageData>& cache() {
    // Built on first use and then shared by every Load call.
    static engine::AssetCache<LanguageData> tables;
    return tables;
}

}  // namespace

LanguageInfo* LanguageData::Find(std::string_view language) {
    // The match is exact, and with duplicate names the first wins. The pointer refers to an
    // element of `infos`, so don't keep it across changes to that container.
    for (LanguageInfo& info : infos)
        if (info.Name == language) return &info;
    return nullptr;
}

LanguageInfo& LanguageData::GetLanguageInfo(std::string_view language) {
    // Unlike Find, an unknown language throws here, so use Find where a miss is normal.
    if (LanguageInfo* info = Find(language)) return *info;
    throw std::runtime_error("Language " + std::string(language) + " has not supported yet");
}

std::shared_ptr<LanguageData> LanguageData::FromJson(std::string_view json, std::string_view source) {
    auto table = std::make_shared<LanguageData>();
    // Null needs both conditions: a positive result from the reader and no languages. A table that
    // has at least one language is kept whatever the reader returned.
    if (engine::ReadRecordText(json, *table, source) > 0 && table->infos.empty()) return nullptr;
    table->name = std::string(source);
    return table;
}

std::shared_ptr<LanguageData> LanguageData::Load(std::string_view path) {
    // A cached table is returned as the same shared object, so a change made through one holder is
    // seen by the others.
    if (auto table = cache().Find(path)) return table;
    std::string file = engine::ResolveAssetFile(path, {".json"});
    std::optional<std::string> text;
    // An unresolved path leaves `text` unset, so it ends in the same error as a file that can't be
    // read.
    if (!file.empty()) text = engine::FileSystem::ReadText(file);
    if (!text) {
        engine::Log::Error("Language table " + std::string(path) + ": no such file");
        return nullptr;
    }
    auto table = FromJson(*text, path);
    // A failed parse isn't cached, so the next Load of that path reads the file again.
    if (table) cache().Put(path, table);
    return table;
}

void engine::FieldCodec<std::shared_ptr<LanguageData>>::Read(const nlohmann::json& j,
                                                             std::shared_ptr<LanguageData>& out,
                                                             LoadContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
    } else if (j.is_string()) {
        out = LanguageData::Load(j.get<std::string>());
        // `out` is already null here; the error adds the failure to the load context.
        if (!out) ctx.Error("no language table '" + j.get<std::string>() + "'");
    } else if (j.is_object()) {
        // `name` isn't set for an inline table, unlike in FromJson, so Write puts its contents
        // back inline.
        out = std::make_shared<LanguageData>();
        FieldCodec<LanguageData>::Read(j, *out, ctx);
    } else {
        // Numbers, booleans and arrays end here, and `out` keeps its previous value.
        ctx.Error("expected the path of a language table, the table itself or null");
    }
}

void engine::FieldCodec<std::shared_ptr<LanguageData>>::Write(const std::shared_ptr<LanguageData>& v,
                                                              nlohmann::json& j) {
    // A table read from a file is written as its path, one written inline as itself.
    if (!v)
        j = nullptr;
    else if (!v->name.empty())
        j = v->name;
    else
        FieldCodec<LanguageData>::Write(*v, j);
}
