#pragma once
// The running engine: scenes, the frame loop and the hooks through which the engine modules (physics,
// rendering, audio, input) take part in a frame. One world per process; tests call Reset between cases.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {

class Component;
class Entity;
class Scene;
class SceneManager;

class World {
public:
    static World& Get();
    // Destroys every scene, entity and routine and resets the clock; the build list and hooks stay.
    static void Reset();

    // One frame of the given length: fixed steps, Update, routines, LateUpdate, render, end of frame,
    // destruction.
    void Step(float dt);
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    SceneManager& scenes();

    // Hooks, in frame order.
    Event<> onFrameBegin;        // devices poll here (the window queues pointer events)
    Event<> onInput;             // after this frame's input is current (UI event dispatch)
    Event<float> onPhysicsStep;  // before FixedUpdate, once per fixed step
    Event<> onAfterUpdate;       // after LateUpdate (animation, particles)
    Event<> onRender;            // drawing
    Event<> onFrameEnd;          // after destruction
    Event<> onReset;             // modules drop their state

    // Engine internals.
    void Register(Component* c);  // on Awake
    void Unregister(Component* c);
    void QueueDestroy(Entity* e);
    void QueueDestroy(Component* c);
    static void DestroyEntityNow(Entity* e);
    static void DestroyComponentNow(Component* c);
    static void Warn(std::string_view message);
    size_t componentCount() const;

private:
    World();
    void RunStarts();
    void FlushDestroyQueue();
    void CompactComponents();

    std::unique_ptr<SceneManager> scenes_;
    std::vector<Component*> components_;
    std::vector<Component*> startQueue_;
    std::vector<Ref<Entity>> destroyEntities_;
    std::vector<Ref<Component>> destroyComponents_;
    size_t removed_ = 0;
    double fixedAccumulator_ = 0;
    bool quitRequested_ = false;
};

}  // namespace engine
