#pragma once
// The shipped view stack, sound system and templates on the null device, as the game runs them, with helpers
// to push a menu view and press its buttons by entity name.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/SoundSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/Prefabs.h"
#include "engine/device/NullDeviceServices.h"
#include "engine/ui/Button.h"
#include "tests/support/UIFixture.h"
#include "tests/ui/ViewStackFixture.h"
#include "ui/MenuServices.h"
#include "ui/UIManager.h"

class MenuViewTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        engine::Backends::headless = true;
        engine::Application::SetDataPath(RealAssetsPath());
        auto device = std::make_unique<engine::NullDeviceServices>();
        device_ = device.get();
        engine::DeviceServices::Use(std::move(device));
        MenuServices::Reset();
        engine::Entity::Instantiate(*engine::Prefabs::Load("Prefabs/UI/UIManager"));
        engine::Entity::Instantiate(*engine::Prefabs::Load("Audio/Prefabs/SoundSystem"));
        manager = UIManager::Instance();
        sound = SoundSystem::Instance();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(sound, nullptr);
        Frames(1);
    }
    void TearDown() override {
        MenuServices::Reset();
        engine::Prefabs::Clear();
        UITest::TearDown();
    }

    template <typename View>
    engine::Ref<View> Push(const std::string& path, UILayer layer) {
        engine::Ref<View> pushed;
        manager->PushView(path, layer, [&pushed](UIView* v) { pushed = dynamic_cast<View*>(v); });
        RunUntilReady();
        return pushed;
    }
    bool RunUntilReady(int limit = 240) {
        for (int i = 0; i < limit && !manager->IsReady(); ++i) Frames(1);
        return manager->IsReady();
    }
    // The button of the entity named `name` under `root`; null when there is none.
    static engine::Button* ButtonNamed(engine::Entity& root, const std::string& name) {
        engine::Entity* e = root.FindDeep(name);
        return e ? e->GetComponent<engine::Button>() : nullptr;
    }
    static bool Press(engine::Entity& root, const std::string& name) {
        engine::Button* b = ButtonNamed(root, name);
        EXPECT_NE(b, nullptr) << name;
        return b && b->Press();
    }

    engine::NullDeviceServices* device_ = nullptr;
    UIManager* manager = nullptr;
    SoundSystem* sound = nullptr;
};
