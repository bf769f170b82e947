#pragma once
// Something that finishes on a later frame (scene load, file read, web request). Routines can co_await it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const { return done_; }
    virtual float progress() const { return done_ ? 1.0f : progress_; }

    // Runs once when the operation finishes (at once when it already has; never when it was cancelled).
    void OnCompleted(std::function<void()> callback);

    // For the producer of the operation.
    void SetProgress(float p) { progress_ = p; }
    void Complete();
    // Finishes without running the callbacks, now or later: they are dropped (their owner is usually what is
    // going away).
    void Cancel();

private:
    bool done_ = false;
    bool cancelled_ = false;
    float progress_ = 0;
    std::vector<std::function<void()>> completed_;
};

// Bytes of a file read in the background; `error` is set when it could not be read.
class FileReadOperation : public AsyncOperation {
public:
    std::string path;
    std::vector<uint8_t> bytes;
    std::string error;
    bool ok() const { return isDone() && error.empty(); }
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

}  // namespace engine
