// config-from-json and templates-from-text: the shipped binary files from their readable sources.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <string>

#include "engine/nrbf/Binding.h"
#include "gestures/RecognizerData.h"
#include "gestures/TemplateText.h"
#include "sdk/GameConfig.h"
#include "tools/zombie-data/Commands.h"
#include "tools/zombie-data/DataFiles.h"

int RunConfigFromJson(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zombie-data config-from-json IN.json OUT.bin\n", stderr);
        return 2;
    }
    try {
        const std::string text = DataFiles::ReadText(argv[1]);
        // Comments are allowed: the source documents its choices.
        const auto json = nlohmann::ordered_json::parse(text, nullptr, true, true);
        const auto config = json.get<Nubrisk::GameConfig>();
        if (!config.levelsData || config.levelsData->empty()) {
            std::fprintf(stderr, "zombie-data: %s: no levelsData; the game would have no levels\n", argv[1]);
            return 1;
        }
        const std::vector<uint8_t> bytes = engine::nrbf::Serialize(config);
        // What the game will read must be what we meant to write.
        const auto back = engine::nrbf::Deserialize<Nubrisk::GameConfig>(bytes);
        if (back.levelsData != config.levelsData || back.cfgId != config.cfgId) {
            std::fprintf(stderr, "zombie-data: %s: the written stream does not read back\n", argv[2]);
            return 1;
        }
        DataFiles::WriteAtomically(argv[2], bytes);
        std::printf("zombie-data: %s: %zu bytes, %zu levels\n", argv[2], bytes.size(),
                    config.levelsData->size());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zombie-data: config-from-json: %s\n", e.what());
        return 1;
    }
}

int RunTemplatesFromText(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zombie-data templates-from-text IN.txt OUT.dat\n", stderr);
        return 2;
    }
    try {
        std::string text = DataFiles::ReadText(argv[1]);
        // The game splits lines at line feeds only; keep the shipped text free of carriage returns.
        std::erase(text, '\r');
        if (!text.empty() && text.back() != '\n') text.push_back('\n');
        const size_t templates = TemplateText::Parse(text).size();  // logs lines it would skip
        RecognizerData data;
        data.Content = std::move(text);
        const std::vector<uint8_t> bytes = engine::nrbf::Serialize(data);
        DataFiles::WriteAtomically(argv[2], bytes);
        std::printf("zombie-data: %s: %zu bytes, %zu templates\n", argv[2], bytes.size(), templates);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zombie-data: templates-from-text: %s\n", e.what());
        return 1;
    }
}
