#pragma once
// A world with one scene, the null device (its locale set by the test), and helpers to place a Localization
// and to run a language load to its end. UseOwnData() points the shipped-data folder at the test's own folder
// so a test can ship a damaged file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"
#include "engine/device/NullDeviceServices.h"
#include "localisation/Localization.h"
#include "tests/support/EngineFixture.h"

class LocalizationTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedDataPath_ = engine::Application::dataPath();
        auto device = std::make_unique<engine::NullDeviceServices>();
        device_ = device.get();
        engine::DeviceServices::Use(std::move(device));
        engine::World::Get().scenes().CreateScene("Test");
    }
    void TearDown() override {
        engine::Application::SetDataPath(savedDataPath_);
        EngineTest::TearDown();
    }

    void SetDeviceLanguage(std::string language, std::string country = "") {
        device_->locale = {std::move(language), std::move(country)};
    }

    static LanguageInfo Info(std::string name, std::string bundlePath = "", std::string fontPath = "",
                             std::string outlineMaterialPath = "") {
        LanguageInfo info;
        info.Name = std::move(name);
        info.bundlePath = std::move(bundlePath);
        info.fontPath = std::move(fontPath);
        info.outlineMaterialPath = std::move(outlineMaterialPath);
        return info;
    }
    // A language table of plain entries (no fonts), for tests that ship their own texts.
    static std::shared_ptr<LanguageData> PlainTable() {
        auto table = std::make_shared<LanguageData>();
        table->infos = {Info("EN"), Info("VI")};
        return table;
    }

    Localization* MakeLocalization(std::shared_ptr<LanguageData> table = nullptr) {
        auto* l = engine::Entity::Create("Localization")->AddComponent<Localization>();
        l->languageData = std::move(table);
        return l;
    }

    void UseOwnData() { engine::Application::SetDataPath(dataDir.string()); }
    void ShipText(const std::string& language, std::string_view content) {
        auto path = dataDir / "StreamingAssets" / "Localizations" / (language + ".txt");
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    // Loads and runs frames until its callback arrives; false when it never does.
    bool LoadAndWait(Localization& l, const std::string& language, bool forceLoad = false) {
        bool done = false;
        l.LoadLanguage(language, forceLoad, [&done] { done = true; });
        for (int i = 0; i < 30 && !done; ++i) Frames(1);
        return done;
    }
    // Runs frames until the table holds `id` (a load has finished); false when it never does.
    bool WaitForText(std::string_view id) {
        for (int i = 0; i < 30; ++i) {
            if (Localization::contents().contains(id)) return true;
            Frames(1);
        }
        return false;
    }

    engine::NullDeviceServices* device_ = nullptr;

private:
    std::string savedDataPath_;
};
