#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Prefabs.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace engine {

World::World() : scenes_(std::make_unique<SceneManager>()) {}

World& World::Get() {
    static World* world = new World();  // never destroyed: statics of other files may still use it at exit
    return *world;
}

SceneManager& World::scenes() {
    return *scenes_;
}

void World::Reset() {
    World& w = Get();
    w.onReset.Raise();
    Routines::Instance().Clear();
    Prefabs::Clear();
    w.scenes_->DestroyAllScenes();
    w.components_.clear();
    w.startQueue_.clear();
    w.destroyEntities_.clear();
    w.destroyComponents_.clear();
    w.removed_ = 0;
    w.fixedAccumulator_ = 0;
    w.quitRequested_ = false;
    Time::Reset();
    Input::Reset();
}

void World::Register(Component* c) {
    c->worldIndex_ = components_.size();
    components_.push_back(c);
    startQueue_.push_back(c);
}

void World::Unregister(Component* c) {
    if (c->worldIndex_ < components_.size() && components_[c->worldIndex_] == c) {
        components_[c->worldIndex_] = nullptr;
        ++removed_;
    }
    std::replace(startQueue_.begin(), startQueue_.end(), c, static_cast<Component*>(nullptr));
}

size_t World::componentCount() const {
    return components_.size() - removed_;
}

void World::QueueDestroy(Entity* e) {
    if (e->pendingDestroy_) return;
    destroyEntities_.push_back(e);
}

void World::QueueDestroy(Component* c) {
    if (c->destroyed_) return;
    destroyComponents_.push_back(c);
}

void World::DestroyComponentNow(Component* c) {
    if (!c || !c->entity_) return;
    Entity& e = *c->entity_;
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
    c->destroyed_ = true;
    Routines::Instance().StopOwnedBy(c);
    if (c->awoken_) {
        c->OnDestroy();
        Get().Unregister(c);
    }
    e.RemoveComponentNow(c);
}

void World::DestroyEntityNow(Entity* e) {
    if (!e) return;
    // Children first, last to first, so that each subtree goes whole.
    while (!e->children().empty()) DestroyEntityNow(e->children().back());
    e->pendingDestroy_ = true;
    auto& comps = e->mutableComponents();
    for (size_t i = comps.size(); i-- > 0;) {
        Component* c = comps[i].get();
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->OnDisable();
        }
    }
    for (size_t i = comps.size(); i-- > 0;) {
        if (i >= comps.size()) continue;
        Component* c = comps[i].get();
        c->destroyed_ = true;
        Routines::Instance().StopOwnedBy(c);
        if (c->awoken_) {
            c->OnDestroy();
            Get().Unregister(c);
        }
    }
    e->DetachFromParentList();
    if (Scene* s = e->scene()) {
        auto owned = s->Release(e);
        owned.reset();
    }
}

void World::RunStarts() {
    // Components woken during a Start wait for the next frame's round.
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (Component* c : queue) {
        if (!c || c->started_ || c->destroyed_) continue;
        if (!c->isActiveAndEnabled()) {
            startQueue_.push_back(c);  // starts when first enabled
            continue;
        }
        c->started_ = true;
        c->Start();
    }
}

void World::FlushDestroyQueue() {
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& ref : comps)
        if (Component* c = ref.Get()) DestroyComponentNow(c);
    auto ents = std::move(destroyEntities_);
    destroyEntities_.clear();
    for (auto& ref : ents)
        if (Entity* e = ref.Get()) DestroyEntityNow(e);
}

void World::CompactComponents() {
    if (removed_ == 0) return;
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->worldIndex_ = i;
    removed_ = 0;
}

void World::Warn(std::string_view message) {
    Log::Warning(message);
}

void World::Step(float dt) {
    Time::unscaledDeltaTime = dt;
    Time::deltaTime = dt * Time::timeScale;
    Time::time += Time::deltaTime;
    Time::realtimeSinceStartup += dt;
    ++Time::frameCount;

    scenes_->Process();
    onFrameBegin.Raise();
    Input::BeginFrame();
    onInput.Raise();
    RunStarts();

    fixedAccumulator_ += Time::deltaTime;
    // A long frame runs at most a few steps rather than spiralling.
    int steps = 0;
    while (fixedAccumulator_ + 1e-7 >= Time::fixedDeltaTime && steps < 8) {
        fixedAccumulator_ -= Time::fixedDeltaTime;
        ++steps;
        Time::inFixedStep = true;
        onPhysicsStep.Raise(Time::fixedDeltaTime);
        size_t count = components_.size();
        for (size_t i = 0; i < count; ++i) {
            Component* c = components_[i];
            if (c && c->started_ && c->isActiveAndEnabled()) c->FixedUpdate();
        }
        Time::inFixedStep = false;
    }
    if (steps == 8) fixedAccumulator_ = 0;

    size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->isActiveAndEnabled()) c->Update();
    }
    Routines::Instance().ResumeFrame();
    count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
    }
    onAfterUpdate.Raise();
    onRender.Raise();
    Routines::Instance().ResumeEndOfFrame();
    FlushDestroyQueue();
    CompactComponents();
    onFrameEnd.Raise();
}

}  // namespace engine
