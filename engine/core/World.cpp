/*
 * Runs the frame: Step advances the clock, then takes scene loads, starts, fixed steps, updates,
 * routines and module hooks in turn and ends with the queued destruction. Components sit in one
 * list per callback, walked by index; unregistering leaves a null behind, so positions hold until
 * CompactLists closes the gaps. Destroyed objects wait in a graveyard while a DispatchScope is
 * open and are freed when the outermost one closes, so an object destroyed inside its own callback
 * stays in memory until that callback has returned.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/AppLifecycle.h"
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

const char* PhaseName(FramePhase phase) {
    static constexpr const char* names[] = {"SceneLoads",  "FrameBegin",  "Input",       "Start",
                                            "PhysicsStep", "FixedUpdate", "Update",      "Routines",
                                            "LateUpdate",  "Animation",   "Effects",     "AfterUpdate",
                                            "Render",      "EndOfFrame",  "Destruction", "FrameEnd"};
    // Catches a phase added without a name, but not a wrong order: the names must follow the enum
    // by hand.
    static_assert(std::size(names) == static_cast<size_t>(FramePhase::Count));
    auto i = static_cast<size_t>(phase);
    return i < std::size(names) ? names[i] : "?";
}

World::World() : scenes_(std::make_unique<SceneManager>()) {}

World& World::Get() {
    static World* world = new World();  // never destroyed: statics of other files may still use it at exit
    return *world;
}

SceneManager& World::scenes() {
    return *scenes_;
}

Event<>* World::Hook(FramePhase phase) {
    switch (phase) {
        case FramePhase::FrameBegin:
            return &onFrameBegin;
        case FramePhase::Input:
            return &onInput;
        case FramePhase::Animation:
            return &onAnimation;
        case FramePhase::Effects:
            return &onEffects;
        case FramePhase::AfterUpdate:
            return &onAfterUpdate;
        case FramePhase::Render:
            return &onRender;
        case FramePhase::FrameEnd:
            return &onFrameEnd;
        default:
            return nullptr;
    }
}

World::DispatchScope::~DispatchScope() {
    if (--world.dispatchDepth_ == 0) world.FreeDestroyed();
}

void World::Reset() {
    World& w = Get();
    w.onReset.Raise();
    Routines::Get().Clear();
    Prefabs::Clear();
    w.scenes_->DestroyAllScenes();
    for (auto& list : w.lists_) {
        list.items.clear();
        list.removed = 0;
    }
    // Zeroed only after the scenes are gone, because each awoken component they destroy lowers
    // this unsigned count through Unregister, and it would wrap below 0.
    w.registered_ = 0;
    w.startQueue_.clear();
    w.startRound_.clear();
    w.destroyEntities_.clear();
    w.destroyComponents_.clear();
    w.fixedAccumulator_ = 0;
    w.quitRequested_ = false;
    w.anyTimeHeld_ = false;
    w.dispatchDepth_ = 0;
    w.FreeDestroyed();
    Time::Reset();
    Input::Reset();
    AppLifecycle::Reset();
}

// Each set bit k of callbacks_ puts the component in lists_[k]: a value of 5 (bits 0 and 2) means
// lists 0 and 2. Its position is remembered only for the per-frame callbacks, so that Unregister
// finds it there without a search; in the other lists it is looked up.
void World::Register(Component* c) {
    ++registered_;
    for (size_t k = 0; k < kCallbackCount; ++k) {
        if (!(c->callbacks_ & (1u << k))) continue;
        if (k < kFrameCallbackCount) c->listIndex_[k] = static_cast<uint32_t>(lists_[k].items.size());
        lists_[k].items.push_back(c);
    }
}

// Entries are nulled, not erased, since a walk may be under way and later components rely on their
// stored positions. Removing B from [A, B, C] leaves [A, null, C] with removed at 1, and C is
// still at index 2.
void World::Unregister(Component* c) {
    --registered_;
    for (size_t k = 0; k < kCallbackCount; ++k) {
        if (!(c->callbacks_ & (1u << k))) continue;
        auto& list = lists_[k];
        size_t at = k < kFrameCallbackCount
                        ? c->listIndex_[k]
                        : static_cast<size_t>(std::find(list.items.begin(), list.items.end(), c) -
                                              list.items.begin());
        if (at < list.items.size() && list.items[at] == c) {
            list.items[at] = nullptr;
            ++list.removed;
        }
    }
    if (c->startQueued_) {
        // The component may be waiting in either queue, even in the round RunStarts is walking
        // now, so both must forget the pointer.
        std::replace(startQueue_.begin(), startQueue_.end(), c, static_cast<Component*>(nullptr));
        std::replace(startRound_.begin(), startRound_.end(), c, static_cast<Component*>(nullptr));
        c->startQueued_ = false;
    }
}

// startQueued_ keeps a component that is disabled and enabled again before its Start from taking a
// second place in the queue. enabledCalled_ is set before OnEnable runs, so a destruction begun
// inside that callback still calls OnDisable.
void World::Enable(Component* c) {
    c->enabledCalled_ = true;
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        startQueue_.push_back(c);
    }
    c->OnEnable();
}

void World::Disable(Component* c) {
    c->enabledCalled_ = false;
    c->OnDisable();
}

// Nothing is marked here: pendingDestroy_ is set only once destruction runs, so the entity stays
// usable until then and may be queued twice.
void World::QueueDestroy(Entity* e) {
    if (e->pendingDestroy_) return;
    destroyEntities_.push_back(e);
}

void World::QueueDestroy(Component* c) {
    if (c->destroyed_) return;
    destroyComponents_.push_back(c);
}

void World::Bury(std::unique_ptr<Object> object) {
    if (!object) return;
    if (dispatchDepth_ == 0)
        object.reset();
    else
        graveyard_.push_back(std::move(object));
}

void World::FreeDestroyed() {
    // A destructor may destroy more: free in rounds until none is left.
    while (!graveyard_.empty()) {
        freeing_.swap(graveyard_);
        for (auto& object : freeing_) object.reset();
        freeing_.clear();
    }
}

// OnDisable comes before OnDestroy and only when an OnEnable is still unmatched; OnDestroy and
// Unregister apply only to an awoken component, as others were never registered. The scope keeps
// the component in memory until the last line has handed it to Bury.
void World::DestroyComponentNow(Component* c) {
    if (!c || !c->entity_ || c->destroyed_) return;
    World& w = Get();
    DispatchScope scope(w);
    Entity& e = *c->entity_;
    if (c->enabledCalled_) w.Disable(c);
    c->destroyed_ = true;
    Routines::Get().StopOwnedBy(c);
    if (c->awoken_) {
        c->OnDestroy();
        w.Unregister(c);
    }
    c->ReleaseLinks();
    c->Retire();
    w.Bury(e.TakeComponent(c));
}

void World::DestroyEntityNow(Entity* e) {
    if (!e || e->pendingDestroy_) return;
    World& w = Get();
    DispatchScope scope(w);
    // Children first, last to first, so that each subtree goes whole. (A child whose destruction is already
    // under way, further up this call chain, is left to it.)
    for (size_t i = e->children_.size(); i-- > 0;)
        if (i < e->children_.size()) DestroyEntityNow(e->children_[i]);
    // Set before this entity's own callbacks, so that one of them destroying the entity again
    // returns at the top.
    e->pendingDestroy_ = true;
    auto& comps = e->components_;
    // All components are disabled in a first pass, before the second calls OnDestroy on the first
    // of them.
    for (size_t i = comps.size(); i-- > 0;) {
        Component* c = comps[i].get();
        if (c->enabledCalled_) w.Disable(c);
    }
    for (size_t i = comps.size(); i-- > 0;) {
        // OnDestroy may have removed other components and shortened the vector, so the index is
        // checked again.
        if (i >= comps.size()) continue;
        Component* c = comps[i].get();
        if (c->destroyed_) continue;
        c->destroyed_ = true;
        Routines::Get().StopOwnedBy(c);
        if (c->awoken_) {
            c->OnDestroy();
            w.Unregister(c);
        }
        c->ReleaseLinks();
        c->Retire();
    }
    e->DetachFromParentList();
    e->Retire();
    // The components were not taken out one by one: the entity still owns them, and they are freed
    // with it.
    if (Scene* s = e->scene()) w.Bury(s->Release(e));
}

void World::ReadTimeHolds() {
    anyTimeHeld_ = false;
    auto read = [&](Scene* s) {
        if (!s) return;
        // The answer is stored so that it stays the same for the whole frame, and anyTimeHeld_
        // spares RunList the scene lookup when no scene is held.
        s->timeHeld_ = s->timeHold && s->timeHold();
        anyTimeHeld_ |= s->timeHeld_;
    };
    for (auto& s : scenes_->scenes_) read(s.get());
    read(scenes_->persistent_.get());
}

void World::RunStarts() {
    // Components enabled during a Start wait for the next frame's round.
    startRound_.swap(startQueue_);
    for (size_t i = 0; i < startRound_.size(); ++i) {
        Component* c = startRound_[i];
        if (!c) continue;
        // Cleared before the check below, so a component skipped here can be queued again by
        // Enable.
        c->startQueued_ = false;
        // Not enabled now: queued again when it is.
        if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
        // Set before the call: if Start disables and enables its component, Enable must not queue
        // it for a second Start.
        c->started_ = true;
        c->Start();
    }
    startRound_.clear();
}

void World::RunList(Callback list, void (Component::*callback)()) {
    auto& items = lists_[static_cast<size_t>(list)].items;
    // Components registered during the walk lie past its end and have not started anyway.
    const size_t count = items.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = items[i];
        // Checked at each item, not up front, because an earlier callback in the same walk may
        // have destroyed or disabled this component. One first enabled during Update of frame 10
        // gets its Start in frame 11, and its first Update after that.
        if (c && c->started_ && c->isActiveAndEnabled() && !(anyTimeHeld_ && IsTimeHeld(c->entity())))
            (c->*callback)();
    }
}

// Opens its own scope because application events can arrive outside Step. Unlike RunList, it also
// reaches components that have not started yet and those in scenes whose time is held.
void World::Deliver(Callback list, bool value) {
    DispatchScope scope(*this);
    auto& items = lists_[static_cast<size_t>(list)].items;
    const size_t count = items.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = items[i];
        if (!c || !c->isActiveAndEnabled()) continue;
        switch (list) {
            case Callback::ApplicationPause:
                c->OnApplicationPause(value);
                break;
            case Callback::ApplicationFocus:
                c->OnApplicationFocus(value);
                break;
            case Callback::ApplicationQuit:
                c->OnApplicationQuit();
                break;
            default:
                break;
        }
    }
}

void World::FlushDestroyQueue() {
    // Swapped with a second buffer each, so a frame that destroys things allocates nothing.
    flushComponents_.swap(destroyComponents_);
    for (auto& ref : flushComponents_)
        if (Component* c = ref.Get()) DestroyComponentNow(c);
    flushComponents_.clear();
    // Swapped only after the components are done, so entities queued by their OnDisable or
    // OnDestroy still go in this pass. Whatever is queued while the entities are destroyed waits
    // for the next flush.
    flushEntities_.swap(destroyEntities_);
    for (auto& ref : flushEntities_)
        if (Entity* e = ref.Get()) DestroyEntityNow(e);
    flushEntities_.clear();
}

// Must not run during a walk of the lists, since it moves entries: [A, null, C] becomes [A, C],
// and C's stored index changes from 2 to 1.
void World::CompactLists() {
    for (size_t k = 0; k < kCallbackCount; ++k) {
        auto& list = lists_[k];
        if (list.removed == 0) continue;
        list.items.erase(std::remove(list.items.begin(), list.items.end(), nullptr), list.items.end());
        list.removed = 0;
        if (k >= kFrameCallbackCount) continue;
        for (size_t i = 0; i < list.items.size(); ++i)
            list.items[i]->listIndex_[k] = static_cast<uint32_t>(i);
    }
}

size_t World::listenerCount(Callback callback) const {
    const auto& list = lists_[static_cast<size_t>(callback)];
    return list.items.size() - list.removed;
}

void World::Warn(std::string_view message) {
    Log::Warning(message);
}

void World::Step(float dt) {
    // Held for the whole frame, so when Step is the outermost scope, destroyed objects are freed
    // on return, after onFrameEnd.
    DispatchScope scope(*this);
    if (AppLifecycle::suspended()) {
        // Minimised or hidden: as a phone's app, nothing runs and nothing draws; the devices still poll, so
        // the window hears its restore.
        onFrameBegin.Raise();
        return;
    }
    Time::BeginFrame(dt);

    // Scenes advance before the holds are read, so a scene that has just joined is covered by this
    // frame's reading.
    scenes_->Process();
    ReadTimeHolds();
    onFrameBegin.Raise();
    Input::BeginFrame();
    onInput.Raise();
    RunStarts();

    fixedAccumulator_ += Time::deltaTime;
    // A long frame runs at most a few steps rather than spiralling.
    int steps = 0;
    // Time left over carries to the next frame: with steps of 0.02, a frame of 0.05 runs two and
    // keeps 0.01, and the next 0.05 makes 0.06 and runs three. The small tolerance keeps rounding
    // from putting off a step that is due.
    while (fixedAccumulator_ + 1e-7 >= Time::fixedDeltaTime && steps < 8) {
        fixedAccumulator_ -= Time::fixedDeltaTime;
        ++steps;
        Time::frame_.inFixedStep = true;
        onPhysicsStep.Raise(Time::fixedDeltaTime);
        RunList(Callback::FixedUpdate, &Component::FixedUpdate);
        Time::frame_.inFixedStep = false;
    }
    // At the limit the backlog is dropped: a frame of 0.5 at 0.02 runs 8 of its 25 steps, and the
    // remaining 0.34 is never simulated.
    if (steps == 8) fixedAccumulator_ = 0;

    RunList(Callback::Update, &Component::Update);
    Routines::Get().ResumeFrame();
    RunList(Callback::LateUpdate, &Component::LateUpdate);
    onAnimation.Raise();
    onEffects.Raise();
    onAfterUpdate.Raise();
    onRender.Raise();
    Routines::Get().ResumeEndOfFrame();
    // Comes after the end-of-frame routines so that what they queue is destroyed in this frame,
    // and before CompactLists so that the gaps it leaves are closed at once.
    FlushDestroyQueue();
    CompactLists();
    onFrameEnd.Raise();
}

}  // namespace engine
