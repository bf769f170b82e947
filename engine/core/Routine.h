#pragma once
// Routines: C++20 coroutines resumed by the frame loop, after the per-frame callbacks.
//
//   Routine Blink(Ref<Image> image) {
//       while (image) { image->SetAlpha(0); co_await WaitForSeconds(0.5f); image->SetAlpha(1); co_await
//       NextFrame(); }
//   }
//   component->StartRoutine(Blink(image));
//
// A routine keeps handles (Ref<T>) rather than raw pointers across waits: its owner may be gone when it
// resumes.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Component;
class AsyncOperation;

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// What a suspended routine waits for.
struct Wait {
    enum class Kind { Frame, GameSeconds, RealSeconds, Until, While, Routine, Async, EndOfFrame };
    Kind kind = Kind::Frame;
    double seconds = 0;
    std::function<bool()> condition;
    uint64_t routine = 0;
    std::shared_ptr<AsyncOperation> operation;
};

inline Wait NextFrame() {
    return {};
}
inline Wait WaitForSeconds(double s) {
    return {Wait::Kind::GameSeconds, s, {}, 0, {}};
}
inline Wait WaitForSecondsRealtime(double s) {
    return {Wait::Kind::RealSeconds, s, {}, 0, {}};
}
inline Wait WaitUntil(std::function<bool()> f) {
    return {Wait::Kind::Until, 0, std::move(f), 0, {}};
}
inline Wait WaitWhile(std::function<bool()> f) {
    return {Wait::Kind::While, 0, std::move(f), 0, {}};
}
inline Wait WaitForEndOfFrame() {
    return {Wait::Kind::EndOfFrame, 0, {}, 0, {}};
}
inline Wait WaitForRoutine(RoutineHandle h) {
    return {Wait::Kind::Routine, 0, {}, h.id, {}};
}
Wait WaitForOperation(std::shared_ptr<AsyncOperation> op);

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        Wait wait;
        uint64_t taskId = 0;
        Component* owner = nullptr;  // valid only while the routine runs

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(Wait w) {
            wait = std::move(w);
            return {};
        }
        std::suspend_always await_transform(RoutineHandle h) { return await_transform(WaitForRoutine(h)); }
        std::suspend_always await_transform(std::shared_ptr<AsyncOperation> op) {
            return await_transform(WaitForOperation(std::move(op)));
        }
        template <class Op>
        requires std::is_base_of_v<AsyncOperation, Op> std::suspend_always await_transform(
            std::shared_ptr<Op> op) {
            return await_transform(WaitForOperation(std::move(op)));
        }
        // Awaiting a routine starts it as a child with the same owner and waits for it to finish.
        std::suspend_always await_transform(Routine child);
    };

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// The scheduler; one per engine. Routines without an owner run until they end.
class Routines {
public:
    static Routines& Get();

    RoutineHandle Start(Routine routine, Component* owner = nullptr);
    void Stop(RoutineHandle handle);
    void StopOwnedBy(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const;

    void ResumeFrame();       // after the per-frame callbacks
    void ResumeEndOfFrame();  // after rendering
    void Clear();

    struct Task;

private:
    Task* Find(uint64_t id);
    bool Ready(Task& task, bool endOfFrame);
    void Resume(size_t index);
    void Compact();
    std::vector<Task>& tasks();
    uint64_t nextId_ = 0;
};

}  // namespace engine
