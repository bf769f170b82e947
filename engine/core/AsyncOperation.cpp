/*
 * Completion and cancellation both set done_, so whichever comes first wins and the other does
 * nothing.
 */
#include "engine/core/AsyncOperation.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void()> callback) {
    if (cancelled_) return;
    if (done_) {
        callback();
        return;
    }
    completed_.push_back(std::move(callback));
}

void AsyncOperation::Complete() {
    if (done_) return;
    done_ = true;
    progress_ = 1;
    // Moved out first, so the loop walks a list that no callback can change.
    auto callbacks = std::move(completed_);
    for (auto& c : callbacks) c();
}

void AsyncOperation::Cancel() {
    if (done_) return;  // finished already: its callbacks have run
    done_ = true;
    cancelled_ = true;
    completed_.clear();
}

}  // namespace engine
