/*
 * Runs coroutines as tasks in one shared list. Start takes over a coroutine's frame and runs it at
 * once up to its first wait; Resume then turns the wait left in the promise into a deadline where
 * one is needed, and Ready tests it in the passes of ResumeFrame and ResumeEndOfFrame. Finishing
 * or stopping a routine just marks its task done. Compact destroys the frame later, so a frame
 * still on the call stack is not freed under itself.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

Wait WaitForOperation(std::shared_ptr<AsyncOperation> op) {
    Wait w;
    w.kind = Wait::Kind::Async;
    w.operation = std::move(op);
    return w;
}

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrows the current exception so it can be caught by type. Once this function returns,
        // the coroutine goes to its final suspend point, so a failed routine counts as finished
        // and a parent waiting for it goes on.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine stopped by an unknown exception");
    }
}

std::suspend_always Routine::promise_type::await_transform(Routine child) {
    // The child runs here up to its first wait. Even if it finishes at once, the parent suspends
    // and goes on in a later ResumeFrame.
    RoutineHandle h = Routines::Get().Start(std::move(child), owner);
    return await_transform(WaitForRoutine(h));
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    // Empty after Release, so a routine given to Start is destroyed by Compact instead.
    if (handle_) handle_.destroy();
}

struct Routines::Task {
    uint64_t id = 0;
    Routine::Handle handle;
    ObjectId owner;
    // Tells a routine without an owner from one whose owner is gone; Resolve gives null for both.
    bool hasOwner = false;
    bool done = false;
    // True while the coroutine is on the call stack; Compact must not destroy it then.
    bool running = false;
    // On the clock of the wait's kind: game time or real time.
    double waitUntil = 0;
    int64_t resumeFrame = 0;
};

std::vector<Routines::Task>& Routines::tasks() {
    static std::vector<Task> t;
    return t;
}

Routines& Routines::Get() {
    static Routines r;
    return r;
}

RoutineHandle Routines::Start(Routine routine, Component* owner) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    Task task;
    // Ids start at 1, so 0 stays the null handle, and they grow, which the binary search in Find
    // needs.
    task.id = ++nextId_;
    task.handle = h;
    if (owner) {
        task.owner = owner->GetInstanceId();
        task.hasOwner = true;
        // Lets StopOwnedBy skip the scan for components that never started a routine.
        owner->ownsRoutines_ = true;
    }
    uint64_t id = task.id;
    h.promise().taskId = id;
    tasks().push_back(std::move(task));
    Resume(tasks().size() - 1);
    return {id};
}

void Routines::Resume(size_t index) {
    Task& t = tasks()[index];
    if (t.done) return;
    Routine::Handle h = t.handle;
    uint64_t id = t.id;
    t.running = true;
    Component* owner = t.hasOwner ? static_cast<Component*>(Object::Resolve(t.owner)) : nullptr;
    // Set just for this run, so that a child awaited inside gets the same owner.
    h.promise().owner = owner;
    h.resume();
    // The vector may have grown while the routine ran: find the task again.
    Task* task = Find(id);
    if (!task) return;
    task->running = false;
    h.promise().owner = nullptr;
    if (h.done()) {
        task->done = true;
        return;
    }
    // Prepare the wait just set by the co_await.
    Wait& w = h.promise().wait;
    switch (w.kind) {
        case Wait::Kind::Frame:
            // Resumed in frame 10, it is ready from frame 11.
            task->resumeFrame = Time::frameCount + 1;
            break;
        case Wait::Kind::GameSeconds:
            task->waitUntil = Time::time + w.seconds;
            break;
        case Wait::Kind::RealSeconds:
            task->waitUntil = Time::realtimeSinceStartup + w.seconds;
            break;
        default:
            break;
    }
}

bool Routines::Ready(Task& t, bool endOfFrame) {
    Wait& w = t.handle.promise().wait;
    if (endOfFrame) return w.kind == Wait::Kind::EndOfFrame;
    switch (w.kind) {
        case Wait::Kind::Frame:
            return Time::frameCount >= t.resumeFrame;
        // Frame times are floats: a wait of 0.1 s at 0.02 s frames must end on the fifth frame, not the
        // sixth.
        case Wait::Kind::GameSeconds:
            return Time::time + 1e-6 >= t.waitUntil;
        case Wait::Kind::RealSeconds:
            return Time::realtimeSinceStartup + 1e-6 >= t.waitUntil;
        case Wait::Kind::Until:
            // A missing condition counts as met, so the routine does not wait forever.
            return !w.condition || w.condition();
        case Wait::Kind::While:
            return !w.condition || !w.condition();
        case Wait::Kind::Routine:
            return !IsRunning({w.routine});
        case Wait::Kind::Async:
            return !w.operation || w.operation->isDone();
        case Wait::Kind::EndOfFrame:
            return false;
    }
    return false;
}

static bool OwnerAlive(const Routines::Task& t);
static bool OwnerHeld(const Routines::Task& t);

void Routines::ResumeFrame() {
    // Routines started during the pass lie beyond this count. Start has already run them to their
    // first wait, so they are first tested in the next pass.
    size_t count = tasks().size();
    for (size_t i = 0; i < count; ++i) {
        Task& t = tasks()[i];
        if (t.done) continue;
        if (t.hasOwner && !OwnerAlive(t)) {
            // An owner that is inactive at this point ends the routine for good; activating it
            // again does not resume it.
            t.done = true;
            continue;
        }
        if (t.hasOwner && OwnerHeld(t)) {
            // Held game time does not count towards the owner's waits.
            if (t.handle.promise().wait.kind == Wait::Kind::GameSeconds) t.waitUntil += Time::deltaTime;
            continue;
        }
        if (Ready(t, false)) Resume(i);
    }
    Compact();
}

void Routines::ResumeEndOfFrame() {
    size_t count = tasks().size();
    for (size_t i = 0; i < count; ++i) {
        Task& t = tasks()[i];
        if (t.done || (t.hasOwner && (!OwnerAlive(t) || OwnerHeld(t)))) continue;
        if (Ready(t, true)) Resume(i);
    }
    Compact();
}

static bool OwnerAlive(const Routines::Task& t) {
    auto* owner = static_cast<Component*>(Object::Resolve(t.owner));
    return owner && !owner->isDestroyed() && owner->entity().activeInHierarchy();
}

static bool OwnerHeld(const Routines::Task& t) {
    auto* owner = static_cast<Component*>(Object::Resolve(t.owner));
    return owner && IsTimeHeld(owner->entity());
}

void Routines::Compact() {
    auto& all = tasks();
    size_t kept = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        // A routine stopped from within its own run stays in the list until a later Compact finds
        // it suspended.
        if (all[i].done && !all[i].running) {
            all[i].handle.destroy();
            continue;
        }
        if (kept != i) all[kept] = std::move(all[i]);
        ++kept;
    }
    // Handles do not own their frames, so dropping the leftover tail destroys no coroutine.
    all.resize(kept);
}

// Tasks stay sorted by id: they are appended with growing ids and compaction keeps their order.
Routines::Task* Routines::Find(uint64_t id) {
    auto& all = tasks();
    auto it =
        std::lower_bound(all.begin(), all.end(), id, [](const Task& t, uint64_t v) { return t.id < v; });
    return it != all.end() && it->id == id ? &*it : nullptr;
}

void Routines::Stop(RoutineHandle handle) {
    // A routine that stops itself still runs on to its next wait or its end, and is not resumed
    // after that.
    if (Task* t = Find(handle.id)) t->done = true;
}

void Routines::StopOwnedBy(const Component* owner) {
    if (!owner || !owner->ownsRoutines_) return;
    ObjectId id = owner->GetInstanceId();
    for (auto& t : tasks())
        if (t.hasOwner && t.owner == id) t.done = true;
}

bool Routines::IsRunning(RoutineHandle handle) const {
    if (!handle) return false;
    const Task* t = const_cast<Routines*>(this)->Find(handle.id);
    // A task already removed by Compact reads as finished, like one marked done.
    return t && !t->done;
}

size_t Routines::Count() const {
    size_t n = 0;
    for (auto& t : const_cast<Routines*>(this)->tasks()) n += !t.done;
    return n;
}

void Routines::Clear() {
    auto& all = tasks();
    for (auto& t : all) t.done = true;
    // Destroying a frame may release captured objects that start nothing; running ones are left to finish.
    Compact();
}

}  // namespace engine
