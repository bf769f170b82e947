#pragma once
// Base of every component. Lifecycle hooks follow the order the games rely on: Awake once when the entity is
// first live, OnEnable/OnDisable with activation, Start before the first frame, then per-frame callbacks.
// A component receives only the per-frame and application callbacks its type overrides: the others cost
// nothing per frame.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Entity;
class Transform;
class World;
struct TypeInfo;

// The callbacks the world delivers from its lists; a type is listed only for those it overrides.
enum class Callback : uint8_t {
    Update,
    FixedUpdate,
    LateUpdate,
    ApplicationPause,
    ApplicationFocus,
    ApplicationQuit,
    Count
};
constexpr uint8_t CallbackBit(Callback c) {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(c));
}
constexpr uint8_t kAllCallbacks = (1u << static_cast<unsigned>(Callback::Count)) - 1;
constexpr size_t kCallbackCount = static_cast<size_t>(Callback::Count);
constexpr size_t kFrameCallbackCount = static_cast<size_t>(Callback::ApplicationPause);

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Entity& entity() const { return *entity_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;
    // Destruction has been carried out (or is under way); the component no longer takes part in anything.
    bool isDestroyed() const { return destroyed_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    // The application's state (engine/core/AppLifecycle.h): on minimise focus goes first, then pause; on
    // restore pause goes first, then focus; a quit pauses first when the app was not paused yet.
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    virtual void OnApplicationQuit() {}

    // Runs the routine at once up to its first wait; it dies with this component's entity (deactivated or
    // destroyed).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // The registered type of this component (null for types that were never declared).
    const TypeInfo* GetTypeInfo() const;

    template <class T>
    T* GetComponent() const;

    // Which callbacks T overrides (a name T declares in any other form counts as overridden).
    template <class T>
    static constexpr uint8_t CallbacksOf();

    // Creates a component of type T knowing which callbacks it takes; every creation goes through here.
    template <class T, class... A>
    static std::unique_ptr<T> Make(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        c->callbacks_ = CallbacksOf<T>();
        return c;
    }

private:
    friend class Entity;
    friend class World;
    friend class Routines;

    // Right after OnDestroy, whatever the type does there: lists that hold the component by plain pointer
    // (a mini-game's items) let go of it. Its memory lives until the frame's callbacks are over.
    virtual void ReleaseLinks() {}

    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyed_ = false;      // destruction carried out
    bool startQueued_ = false;    // waits in the world's start queue
    bool ownsRoutines_ =
        false;  // lets destruction skip the routine scan for the many components that own none
    bool enabled_ = true;
    uint8_t callbacks_ = kAllCallbacks;  // unknown types get every callback
    Entity* entity_ = nullptr;
    uint32_t listIndex_[kFrameCallbackCount] = {};  // where in each per-frame list (the others are short)
};

template <class T>
constexpr uint8_t Component::CallbacksOf() {
    uint8_t mask = 0;
    auto add = [&mask](bool inherited, Callback c) {
        if (!inherited) mask |= CallbackBit(c);
    };
    add(
        requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; }, Callback::Update);
    add(
        requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; },
        Callback::FixedUpdate);
    add(
        requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; },
        Callback::LateUpdate);
    add(
        requires { requires std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>; },
        Callback::ApplicationPause);
    add(
        requires { requires std::is_same_v<decltype(&T::OnApplicationFocus), void (Component::*)(bool)>; },
        Callback::ApplicationFocus);
    add(
        requires { requires std::is_same_v<decltype(&T::OnApplicationQuit), void (Component::*)()>; },
        Callback::ApplicationQuit);
    return mask;
}

}  // namespace engine
