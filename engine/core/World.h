#pragma once
// The running engine: scenes, the frame loop and the hooks through which the engine modules (physics,
// rendering, audio, input) take part in a frame. One world per process; tests call Reset between cases.
//
// Order of a frame. The phases run in this fixed order, whatever order the modules were set up in; modules
// join a frame only at the phases marked "modules", through the hook named beside it.
//
//   SceneLoads    core                  pending scene loads and unloads advance (between frames)
//   FrameBegin    modules onFrameBegin  devices poll: window events, audio clock, finished file reads
//   Input         modules onInput       this frame's input is current: UI event dispatch
//   Start         core                  Start of the components enabled since the last round
//   PhysicsStep   modules onPhysicsStep once per fixed step (0 to 8 a frame), each followed by FixedUpdate
//   FixedUpdate   core
//   Update        core
//   Routines      core                  routines whose wait is over
//   LateUpdate    core
//   Animation     modules onAnimation   animators pose their characters
//   Effects       modules onEffects     particles and trails, after the bodies they follow have moved
//   AfterUpdate   modules onAfterUpdate audio gains and anything else that reads the frame's final state
//   Render        modules onRender      drawing
//   EndOfFrame    core                  routines waiting for the end of the frame
//   Destruction   core                  deferred destruction; destroyed objects are freed
//   FrameEnd      modules onFrameEnd
//
// Within one phase, modules run in the order they joined: a phase holds modules that do not depend on one
// another. Application events (pause, focus, quit: AppLifecycle.h) arrive whenever they happen, usually in
// FrameBegin from the window.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {

class Entity;
class Scene;
class SceneManager;

enum class FramePhase : uint8_t {
    SceneLoads,
    FrameBegin,
    Input,
    Start,
    PhysicsStep,
    FixedUpdate,
    Update,
    Routines,
    LateUpdate,
    Animation,
    Effects,
    AfterUpdate,
    Render,
    EndOfFrame,
    Destruction,
    FrameEnd,
    Count
};
const char* PhaseName(FramePhase phase);

class World {
public:
    static World& Get();
    // Destroys every scene, entity and routine and resets the clock and the application state; the build
    // list and hooks stay.
    static void Reset();

    // One frame of the given length, in the order written above.
    void Step(float dt);
    // Ends the run after this frame; AppLifecycle::Quit tells the components first.
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    SceneManager& scenes();

    // Module phases, in frame order.
    Event<> onFrameBegin;
    Event<> onInput;
    Event<float> onPhysicsStep;
    Event<> onAnimation;
    Event<> onEffects;
    Event<> onAfterUpdate;
    Event<> onRender;
    Event<> onFrameEnd;
    Event<> onReset;  // not a phase: modules drop their state

    // The hook of a module phase (null for the core phases and PhysicsStep, whose hook takes the step).
    Event<>* Hook(FramePhase phase);

    // Components registered with the world (awoken and not destroyed), and those listed for one callback.
    size_t componentCount() const { return registered_; }
    size_t listenerCount(Callback callback) const;
    static void Warn(std::string_view message);

private:
    friend class Component;
    friend class Entity;
    friend class Scene;
    friend class SceneManager;
    friend class AppLifecycle;
    friend class Prefabs;

    // Counts nested callbacks: destroyed objects are freed only once none of theirs can be running.
    struct DispatchScope {
        explicit DispatchScope(World& w) : world(w) { ++world.dispatchDepth_; }
        ~DispatchScope();
        World& world;
    };

    struct CallbackList {
        std::vector<Component*> items;  // registration order; destroyed entries are null until compaction
        size_t removed = 0;
    };

    World();
    void Register(Component* c);  // on Awake
    void Unregister(Component* c);
    void Enable(Component* c);  // OnEnable, and a place in the start queue while not started
    void Disable(Component* c);
    void QueueDestroy(Entity* e);
    void QueueDestroy(Component* c);
    static void DestroyEntityNow(Entity* e);
    static void DestroyComponentNow(Component* c);
    void Bury(std::unique_ptr<Object> object);
    void FreeDestroyed();

    void ReadTimeHolds();
    void RunStarts();
    void RunList(Callback list, void (Component::*callback)());
    void Deliver(Callback list, bool value);
    void FlushDestroyQueue();
    void CompactLists();

    std::unique_ptr<SceneManager> scenes_;
    std::array<CallbackList, kCallbackCount> lists_;
    size_t registered_ = 0;
    std::vector<Component*> startQueue_;
    std::vector<Component*> startRound_;
    std::vector<Ref<Entity>> destroyEntities_, flushEntities_;
    std::vector<Ref<Component>> destroyComponents_, flushComponents_;
    std::vector<std::unique_ptr<Object>> graveyard_, freeing_;
    int dispatchDepth_ = 0;
    double fixedAccumulator_ = 0;
    bool quitRequested_ = false;
    bool anyTimeHeld_ = false;
};

}  // namespace engine
