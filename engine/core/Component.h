#pragma once
// Base of every component. Lifecycle hooks follow the order the games rely on: Awake once when the entity is
// first live, OnEnable/OnDisable with activation, Start before the first frame, then per-frame callbacks.
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Entity;
class Transform;
struct TypeInfo;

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

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}

    // Runs the routine at once up to its first wait; it dies with this component's entity (deactivated or
    // destroyed).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // The registered type of this component (null for types that were never declared).
    const TypeInfo* GetTypeInfo() const;

    template <class T>
    T* GetComponent() const;

    // Engine internals.
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyed_ = false;      // destruction requested
    Entity* entity_ = nullptr;
    size_t worldIndex_ = 0;
    bool ownsRoutines_ = false;  // lets destruction skip the routine scan for the many components that own none

private:
    bool enabled_ = true;
};

}  // namespace engine
