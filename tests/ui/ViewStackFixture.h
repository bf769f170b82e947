#pragma once
// A view stack with three layer canvases over a 540x1170 screen, and view templates written for the test
// into a private assets folder (the real animations are linked in, so "Animations/UI/FadingView" plays).
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Prefabs.h"
#include "engine/ui/Canvas.h"
#include "tests/support/UIFixture.h"
#include "ui/UIManager.h"
#include "ui/UIView.h"

// A view that writes each hook it receives to a shared journal, as "<entity> <hook>" (declared as
// "UITest.RecordingView" in ViewStackTest.cpp).
struct RecordingView : UIView {
    static inline std::vector<std::string>* journal = nullptr;
    void OnLoaded() override { Note("loaded"); }
    void OnUnloaded() override { Note("unloaded"); }
    void OnActivated() override { Note("activated"); }
    void OnDeactivated() override { Note("deactivated"); }
    void OnStartPlayingAnimShow() override { Note("show starts"); }
    void OnEndPlayingAnimShow() override {
        UIView::OnEndPlayingAnimShow();
        Note("show ends");
    }
    void OnStartPlayingAnimHide() override { Note("hide starts"); }
    void OnEndPlayingAnimHide() override {
        UIView::OnEndPlayingAnimHide();
        Note("hide ends");
    }
    void Note(const char* hook) {
        if (journal) journal->push_back(entity().name() + " " + hook);
    }
};

inline std::string RealAssetsPath() {
    const char* source = std::getenv("ZP_SOURCE_DIR");
    return std::string(source ? source : ".") + "/assets";
}

class ViewStackTest : public UITest {
protected:
    struct ViewShape {
        bool fullscreen = true;
        bool animated = false;
        const char* type = "UITest.RecordingView";
    };

    void SetUp() override {
        UITest::SetUp();
        assets = dataDir / "assets";
        std::filesystem::create_directories(assets / "Resources/UI/Test");
        std::filesystem::create_directory_symlink(RealAssetsPath() + "/Animations", assets / "Animations");
        engine::Application::SetDataPath(assets.string());
        RecordingView::journal = &journal;
        manager = MakeManager();
    }
    void TearDown() override {
        RecordingView::journal = nullptr;
        engine::Prefabs::Clear();
        engine::Application::SetDataPath(RealAssetsPath());
        UITest::TearDown();
    }

    UIManager* MakeManager() {
        engine::Entity* root = engine::Entity::Create("UIManager");
        auto* m = root->AddComponent<UIManager>();
        const char* names[] = {"Background", "Foreground", "Overlay"};
        for (int i = 0; i < UILayerCount; ++i) {
            engine::Entity* layer = engine::Entity::Create(names[i], root);
            layer->AddComponent<engine::Canvas>()->sortingOrder = 100 * (i + 1);
            m->LayerTransforms.push_back(layer);
        }
        return m;
    }

    // assets/Resources/UI/Test/<name>.json: a full-screen panel and a title under a view root named <name>.
    std::filesystem::path WriteView(const std::string& name, ViewShape shape) {
        std::string components =
            R"({"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
               {"type": "CanvasGroup"},)";
        if (shape.animated)
            components += R"({"type": "Animator", "runtimeAnimatorController": "Animations/UI/FadingView"},)";
        if (shape.type && *shape.type)
            components += std::string(R"({"type": ")") + shape.type + R"(", "isFullscreen": )" +
                          (shape.fullscreen ? "true" : "false") + "}";
        else
            components.pop_back();  // the trailing comma
        std::string text = R"({"entities": [{"name": ")" + name + R"(", "components": [)" + components +
                           R"(], "children": [
              {"name": "Panel", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Image", "color": "#334455"}]},
              {"name": "Title", "components": [
                {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "sizeDelta": [0, 60]},
                {"type": "Text", "text": "Title", "color": "#ffe08a", "raycastTarget": false}]}]}]})";
        auto file = assets / "Resources/UI/Test" / (name + ".json");
        engine::FileSystem::WriteAtomic(file.string(), text);
        return file;
    }

    // Pushes and, for views that change at once, hands the view back before the call returns.
    engine::Ref<UIView> Push(const std::string& name, UILayer layer = UILayer::FOREGROUND) {
        engine::Ref<UIView> view;
        manager->PushView("UI/Test/" + name, layer, [&view](UIView* v) { view = v; });
        return view;
    }

    // Steps frames until the condition holds; the number of frames taken, or -1 after `limit`.
    int FramesUntil(const std::function<bool()>& done, int limit = 300) {
        for (int n = 0; n <= limit; ++n) {
            if (done()) return n;
            Frames(1);
        }
        return -1;
    }

    std::filesystem::path assets;
    std::vector<std::string> journal;
    UIManager* manager = nullptr;
};
