/*
 * Gives each test a freshly reset world, its own folder for saved data and preferences, and
 * Frames() to step time by hand. A derived fixture calls this SetUp before its own work, since the
 * reset would discard anything created earlier. TearDown resets the world before it deletes the
 * folder.
 */
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/World.h"

// A clean world and a private persistent-data folder for each test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::World::Reset();
        // The process id keeps test programs running at the same time out of each other's folders.
        dataDir = std::filesystem::temp_directory_path() /
                  ("zp-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        engine::Application::SetPersistentDataPath(dataDir.string());
        engine::Preferences::SetFile((dataDir / "prefs.json").string());
        engine::Log::SetStdoutEnabled(false);
    }
    void TearDown() override {
        engine::World::Reset();
        std::filesystem::remove_all(dataDir);
    }
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) engine::World::Get().Step(dt);
    }
    std::filesystem::path dataDir;
};
