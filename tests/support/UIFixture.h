#pragma once
// A clean world with one scene, a 540x1170 screen and helpers to build widgets and to touch the screen.
#include <memory>
#include <string>

#include "tests/support/EngineFixture.h"
#include "engine/core/Entity.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

class UITest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::SetBackend(std::make_shared<engine::NullScreen>(540, 1170));
        engine::World::Get().scenes().CreateScene("UI");
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Screen::SetBackend(std::make_shared<engine::NullScreen>(540, 1170));
    }

    engine::Canvas* MakeCanvas(int sortingOrder = 0) {
        auto* c = engine::Entity::Create("Canvas")->AddComponent<engine::Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }
    // A widget at a rectangle of its parent's frame (bottom-left anchored, in canvas units).
    engine::Entity* MakeWidget(const std::string& name, engine::Entity* parent, engine::Rect r,
                               bool image = true) {
        engine::Entity* e = engine::Entity::Create(name, parent);
        auto* rt = e->AddComponent<engine::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        if (image) e->AddComponent<engine::Image>();
        return e;
    }

    // Pointer events at screen points (pixels, y up), as the window would queue them.
    static void Pointer(engine::PointerEvent::Type type, int id, engine::Vector2 screen) {
        float h = static_cast<float>(engine::Screen::height());
        engine::Input::Queue({type, id, {screen.x, h - screen.y}});
    }
    static void Down(int id, engine::Vector2 p) { Pointer(engine::PointerEvent::Type::Down, id, p); }
    static void Move(int id, engine::Vector2 p) { Pointer(engine::PointerEvent::Type::Move, id, p); }
    static void Up(int id, engine::Vector2 p) { Pointer(engine::PointerEvent::Type::Up, id, p); }
};
