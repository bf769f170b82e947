/*
 * Turns push and pop requests into transitions that run one at a time. A request runs at once when
 * the manager is ready and otherwise waits in queueCommands for Update. The _Internal methods do
 * the immediate part and set isInTransition; their routines wait for the view's animation, finish
 * the change, clear the flag and call back. A path that sets the flag must therefore reach its
 * routine, or the queue stands still.
 */
#include "ui/UIManager.h"

#include <string>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Prefabs.h"
#include "engine/render/Camera.h"
#include "sdk/Logger.h"

ZP_COMPONENT(UIManager, "UI.UIManager") {
    type.Field("LayerTransforms", &UIManager::LayerTransforms);
    type.Field("uiCamera", &UIManager::uiCamera);
}

using engine::Entity;
using engine::NextFrame;
using engine::Ref;
using engine::Routine;

namespace {
constexpr std::string_view TAG = "[UIManager]";

std::string LayerName(UILayer layer) {
    return engine::EnumName(layer);
}
}  // namespace

void UIManager::Awake() {
    SingletonPersistent::Awake();
}

void UIManager::Update() {
    // One queued request a frame, and only between transitions.
    if (isInTransition || queueCommands.empty()) return;
    // Taken off the queue before it runs, because a callback inside Run may make new requests that
    // look at the queue. Run calls the _Internal methods, since the public ones would queue the
    // request again while others wait.
    std::unique_ptr<MenuCommand> command = std::move(queueCommands.front());
    queueCommands.pop_front();
    command->Run(*this);
}

void UIManager::PushView(std::string_view path, UILayer layer, ViewCallback callback) {
    // Ready also means an empty queue, so a new request cannot overtake waiting ones in the frames
    // between two transitions.
    if (IsReady())
        PushView_Internal(std::string(path), layer, std::move(callback));
    else
        queueCommands.push_back(
            std::make_unique<PushMenuCommand>(std::string(path), layer, std::move(callback)));
}

void UIManager::PopView(UILayer layer, DoneCallback callback) {
    if (IsReady())
        PopView_Internal(layer, std::move(callback));
    else
        queueCommands.push_back(std::make_unique<PopMenuCommand>(layer, std::move(callback)));
}

void UIManager::PopView(UIView* view, DoneCallback callback) {
    if (!view) {
        Nubrisk::Logger::Error("PopView: no view given; nothing popped", TAG);
        return;
    }
    PopView(view->GetLayer(), std::move(callback));
}

void UIManager::GetTopView(UILayer layer, ViewCallback callback) {
    if (IsReady())
        GetTopView_Internal(layer, callback);
    else
        queueCommands.push_back(std::make_unique<GetTopMenuCommand>(layer, std::move(callback)));
}

Routine UIManager::WaitForReady() {
    return WaitUntilReady(Ref<UIManager>(this));
}

// Static and given a Ref, so the wait does not depend on a live this. It also ends when the
// manager is destroyed, so its end alone does not prove that the manager is ready.
Routine UIManager::WaitUntilReady(Ref<UIManager> manager) {
    while (manager && !manager->IsReady()) co_await NextFrame();
}

Entity* UIManager::GetTemplate(std::string_view path) {
    // An entry whose entity has been destroyed tests false and is loaded again.
    if (auto it = templateCache.find(path); it != templateCache.end() && it->second) return it->second.Get();
    Entity* loaded = engine::Prefabs::Load(std::string(RESOURCES_FOLDER) + std::string(path));
    // A failed load is not cached, so the next request for the path tries again.
    if (loaded) templateCache[std::string(path)] = loaded;
    return loaded;
}

// All checks come before isInTransition is set, so a dropped request leaves the manager free for
// the next one.
void UIManager::PushView_Internal(const std::string& path, UILayer layer, ViewCallback callback) {
    if (!IsValidLayer(layer)) {
        Nubrisk::Logger::Error("PushView " + path + ": no layer " + std::to_string(static_cast<int>(layer)) +
                                   "; request dropped",
                               TAG);
        return;
    }
    Entity* original = GetTemplate(path);
    if (!original) {
        Nubrisk::Logger::Error("PushView: no view template \"" + path + "\" (assets/" +
                                   std::string(RESOURCES_FOLDER) + path + ".json); request dropped",
                               TAG);
        return;
    }
    // Checked on the template, before anything is created, so the copy below can be counted on to
    // have a view.
    if (!original->GetComponent<UIView>()) {
        Nubrisk::Logger::Error(
            "PushView: template \"" + path + "\" has no UI.UIView on its root; request dropped", TAG);
        return;
    }
    if (!isActiveAndEnabled()) {
        // Its routines could not run, and the stack would wait for ever.
        Nubrisk::Logger::Error("PushView " + path + ": the view stack is inactive; request dropped", TAG);
        return;
    }
    isInTransition = true;
    Entity* instance = Entity::Instantiate(*original, LayerParent(layer));
    Ref<UIView> view = instance->GetComponent<UIView>();
    // The layer is set first because PushRoutine reads it back from the view to find the stack.
    view->SetLayer(layer);
    view->OnLoaded();
    if (view) view->PlayShowAnimation();
    // Started even if OnLoaded destroyed the view, since PushRoutine is what clears
    // isInTransition.
    StartRoutine(PushRoutine(view, std::move(callback)));
}

Routine UIManager::PushRoutine(Ref<UIView> view, ViewCallback callback) {
    while (view && view->IsInAnimation()) co_await NextFrame();
    if (!view) {
        Nubrisk::Logger::Error("PushView: the view was destroyed while it was being shown", TAG);
        isInTransition = false;
        co_return;
    }
    UILayer layer = view->GetLayer();
    view->OnActivated();
    // The new view is not on the stack yet, so back() is still the view it covers.
    if (!StackOf(layer).empty()) StackOf(layer).back()->OnDeactivated();
    if (view->isFullscreen) {
        // Hide what the new view covers, down to and including the nearest full-screen view.
        auto& stack = StackOf(layer);
        // With A (full-screen), B and C on the stack, a full-screen D hides C, B and A and stops
        // there; what lies below A was hidden when A came.
        for (size_t i = stack.size(); i-- > 0;) {
            if (!stack[i]) continue;
            stack[i]->SetActive(false);
            if (stack[i]->isFullscreen) break;
        }
    }
    StackOf(layer).push_back(view);
    // Cleared before the callback, which can then start its own push or pop at once if the queue
    // is empty.
    isInTransition = false;
    if (callback) callback(view.Get());
}

void UIManager::PopView_Internal(UILayer layer, DoneCallback callback) {
    if (!IsValidLayer(layer) || StackOf(layer).empty()) return;
    if (!isActiveAndEnabled()) {
        Nubrisk::Logger::Error(
            "PopView " + LayerName(layer) + ": the view stack is inactive; request dropped", TAG);
        return;
    }
    isInTransition = true;
    auto& stack = StackOf(layer);
    Ref<UIView> view = stack.back();
    // Off the stack before its hide animation starts, so GetActiveView no longer finds the view
    // while it is leaving.
    stack.pop_back();
    if (!stack.empty()) stack.back()->OnActivated();
    if (view) view->OnDeactivated();
    if (view && view->isFullscreen) {
        // Show again what it covered, down to and including the nearest full-screen view.
        auto& rest = StackOf(layer);
        // Undoes the hiding in PushRoutine: popping D from above A, B and C shows C, B and A
        // again. It comes before the hide animation, so they are already there behind the leaving
        // view.
        for (size_t i = rest.size(); i-- > 0;) {
            if (!rest[i]) continue;
            rest[i]->SetActive(true);
            if (rest[i]->isFullscreen) break;
        }
    }
    if (view) view->PlayHideAnimation();
    StartRoutine(PopRoutine(view, std::move(callback)));
}

Routine UIManager::PopRoutine(Ref<UIView> view, DoneCallback callback) {
    while (view && view->IsInAnimation()) co_await NextFrame();
    if (view) {
        view->OnUnloaded();
        // Tested again because OnUnloaded may itself have destroyed the view.
        if (view) view->Destroy();
    }
    isInTransition = false;
    if (callback) callback();
}

// Changes no stack and starts no transition, so the callback runs before this returns. A layer out
// of range gives null, like an empty one.
void UIManager::GetTopView_Internal(UILayer layer, const ViewCallback& callback) {
    if (!callback) return;
    if (!IsValidLayer(layer)) {
        callback(nullptr);
        return;
    }
    auto& stack = StackOf(layer);
    callback(stack.empty() ? nullptr : stack.back().Get());
}

std::vector<Ref<UIView>>& UIManager::StackOf(UILayer layer) {
    // The index is not checked here: callers test IsValidLayer first or use the layer of a view
    // already accepted. Erasing shifts positions, so an index into the stack does not survive
    // another call.
    auto& stack = viewStacks[static_cast<size_t>(layer)];
    std::erase_if(stack, [](const Ref<UIView>& v) { return !v; });
    return stack;
}

// The const form cannot erase, so destroyed views may still be in the list. An invalid layer gives
// a shared empty list.
const std::vector<Ref<UIView>>& UIManager::StackOf(UILayer layer) const {
    static const std::vector<Ref<UIView>> none;
    return IsValidLayer(layer) ? viewStacks[static_cast<size_t>(layer)] : none;
}

Entity* UIManager::LayerParent(UILayer layer) {
    size_t i = static_cast<size_t>(layer);
    if (i < LayerTransforms.size() && LayerTransforms[i]) return LayerTransforms[i].Get();
    Nubrisk::Logger::Error("no parent set for layer " + LayerName(layer) + "; its views go under the manager",
                           TAG);
    return &entity();
}

bool UIManager::IsValidLayer(UILayer layer) {
    // Data can name a layer by number, so any integer may arrive: 0 to 2 pass, while -1 and COUNT
    // itself, 3, do not.
    return static_cast<int>(layer) >= 0 && layer < UILayer::COUNT;
}
