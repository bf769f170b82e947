#include "engine/core/Component.h"

#include "engine/core/Entity.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() {
    Routines::Instance().StopOwnedBy(this);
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

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!awoken_ || destroyed_) return;
    if (value && entity_->activeInHierarchy() && !enabledCalled_) {
        enabledCalled_ = true;
        OnEnable();
    } else if (!value && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!entity_->activeInHierarchy() || destroyed_) {
        World::Warn("StartRoutine on an inactive or destroyed component of " + entity_->name() + " ignored");
        return {};
    }
    return Routines::Instance().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) {
    Routines::Instance().Stop(handle);
}
void Component::StopAllRoutines() {
    Routines::Instance().StopOwnedBy(this);
}

const TypeInfo* Component::GetTypeInfo() const {
    return TypeRegistry::Find(typeid(*this));
}

}  // namespace engine
