#pragma once
// The view stack: one stack of views per layer (UILayer), each view made from a template named by a resource
// path ("UI/Views/Splash" is assets/Resources/UI/Views/Splash.json). Pushes and pops play the views' show and
// hide animations; requests that arrive while one runs wait in a queue and start one per frame, in order of
// arrival, so callers never see two transitions overlap. Pass a callback, or wait on WaitForReady(), to act
// after a change.
//
// The manager is a persistent single instance placed in the start-up scene (Prefabs/UI/UIManager holds one
// with its three layer canvases); the views it creates live under its layer parents and are destroyed when
// popped.
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "sdk/SingletonPersistent.h"
#include "ui/UILayer.h"
#include "ui/UIView.h"

namespace engine {
class Camera;
class Entity;
}  // namespace engine

class UIManager : public Nubrisk::Utilities::SingletonPersistent<UIManager> {
public:
    using ViewCallback = std::function<void(UIView*)>;
    using DoneCallback = std::function<void()>;

    // Where the views of each layer are created; their drawing order puts OVERLAY on top.
    std::vector<engine::Ref<engine::Entity>> LayerTransforms;
    engine::Ref<engine::Camera> uiCamera;
    // Templates loaded so far, by resource path, kept for the whole run.
    std::map<std::string, engine::Ref<engine::Entity>, std::less<>> templateCache;
    // One stack per layer, bottom first.
    std::array<std::vector<engine::Ref<UIView>>, UILayerCount> viewStacks;

    class MenuCommand {
    public:
        virtual ~MenuCommand() = default;
        virtual void Run(UIManager& manager) = 0;
    };
    class PushMenuCommand final : public MenuCommand {
    public:
        PushMenuCommand(std::string p, UILayer l, ViewCallback c)
            : path(std::move(p)), layer(l), callback(std::move(c)) {}
        void Run(UIManager& manager) override { manager.PushView_Internal(path, layer, std::move(callback)); }
        std::string path;
        UILayer layer;
        ViewCallback callback;
    };
    class PopMenuCommand final : public MenuCommand {
    public:
        PopMenuCommand(UILayer l, DoneCallback c) : layer(l), callback(std::move(c)) {}
        void Run(UIManager& manager) override { manager.PopView_Internal(layer, std::move(callback)); }
        UILayer layer;
        DoneCallback callback;
    };
    class GetTopMenuCommand final : public MenuCommand {
    public:
        GetTopMenuCommand(UILayer l, ViewCallback c) : layer(l), callback(std::move(c)) {}
        void Run(UIManager& manager) override { manager.GetTopView_Internal(layer, callback); }
        UILayer layer;
        ViewCallback callback;
    };

    std::deque<std::unique_ptr<MenuCommand>> queueCommands;
    bool isInTransition = false;

    void Awake() override;
    void Update() override;

    // The callback gets the new view once it is shown and on the stack. A path without a template is logged
    // and dropped (no callback); the queue goes on.
    void PushView(std::string_view path, UILayer layer, ViewCallback callback = nullptr);
    // Pops the top view of the layer; the callback runs once it is destroyed. An empty layer: nothing, no
    // callback.
    void PopView(UILayer layer, DoneCallback callback = nullptr);
    // The top of the view's layer, whichever view that is.
    void PopView(UIView* view, DoneCallback callback = nullptr);
    // The callback gets the layer's top view, or null when the layer is empty.
    void GetTopView(UILayer layer, ViewCallback callback);

    // Without queueing: the first view of type T from the bottom of the layer's stack, or null.
    template <class T>
    T* GetActiveView(UILayer layer) const {
        for (const auto& view : StackOf(layer))
            if (T* t = dynamic_cast<T*>(view.Get())) return t;
        return nullptr;
    }

    // No transition runs and no request waits.
    bool IsReady() const { return !isInTransition && queueCommands.empty(); }
    bool IsInTransition() const { return isInTransition; }
    // Resumes every frame until IsReady().
    engine::Routine WaitForReady();

    // The template of a resource path (not live: it is copied), loaded on first use; null when none.
    engine::Entity* GetTemplate(std::string_view path);

    // The folder of assets/ that resource paths are relative to.
    static constexpr std::string_view RESOURCES_FOLDER = "Resources/";

private:
    void PushView_Internal(const std::string& path, UILayer layer, ViewCallback callback);
    void PopView_Internal(UILayer layer, DoneCallback callback);
    void GetTopView_Internal(UILayer layer, const ViewCallback& callback);

    engine::Routine PushRoutine(engine::Ref<UIView> view, ViewCallback callback);
    engine::Routine PopRoutine(engine::Ref<UIView> view, DoneCallback callback);
    static engine::Routine WaitUntilReady(engine::Ref<UIManager> manager);

    // The layer's stack without views destroyed from outside.
    std::vector<engine::Ref<UIView>>& StackOf(UILayer layer);
    const std::vector<engine::Ref<UIView>>& StackOf(UILayer layer) const;
    engine::Entity* LayerParent(UILayer layer);
    static bool IsValidLayer(UILayer layer);
};
