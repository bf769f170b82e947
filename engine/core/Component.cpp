/*
 * Connects a component to its entity and to the shared World and Routines. Pose, name and activity
 * are read through entity_, which has to be set before these methods are used. Destroying a
 * component also stops its routines.
 */
#include "engine/core/Component.h"

#include "engine/core/Entity.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() {
    Routines::Get().StopOwnedBy(this);
}

Transform& Component::transform() const {
    return entity_->transform();
}
const std::string& Component::name() const {
    return entity_->name();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && entity_->activeInHierarchy();
}

// Before Awake only the flag is stored; the entity reads it on activation. enabledCalled_ keeps
// OnEnable and OnDisable paired when the value flips during callbacks.
void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!awoken_ || destroyed_) return;
    if (value && entity_->activeInHierarchy() && !enabledCalled_)
        World::Get().Enable(this);
    else if (!value && enabledCalled_)
        World::Get().Disable(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!entity_->activeInHierarchy() || destroyed_) {
        World::Warn("StartRoutine on an inactive or destroyed component of " + entity_->name() + " ignored");
        return {};
    }
    return Routines::Get().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) {
    Routines::Get().Stop(handle);
}
void Component::StopAllRoutines() {
    Routines::Get().StopOwnedBy(this);
}

const TypeInfo* Component::GetTypeInfo() const {
    return TypeRegistry::Find(typeid(*this));
}

}  // namespace engine
