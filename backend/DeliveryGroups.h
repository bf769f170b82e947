#pragma once
// Deliveries that arrive while others are being written go in together: one statement and one commit for the
// group instead of one each. Up to `maxGroups` groups are written at once (one per connection); whoever finds
// its own delivery still waiting and a slot free writes every waiting delivery, its own among them, so no
// thread waits for a writer that is not there. Each delivery keeps its own outcome: when a group of several
// fails with `Separable` (the database refused a row, not a lost or stalled connection), each of its
// deliveries is written again on its own by its own thread, so one bad delivery fails only itself.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace backend {

template <class Delivery, class Outcome, class Separable>
class DeliveryGroups {
public:
    // Writes a group, answering one outcome per delivery in the group's order.
    using Write = std::function<std::vector<Outcome>(const std::vector<const Delivery*>&)>;

    DeliveryGroups(size_t maxGroups, size_t maxGroupSize, Write write)
        : maxGroups_(maxGroups), maxGroupSize_(maxGroupSize), write_(std::move(write)) {}

    Outcome Deliver(const Delivery& delivery) {
        Pending mine;
        mine.delivery = &delivery;
        std::unique_lock lock(mutex_);
        queue_.push_back(&mine);
        if (writing_ < maxGroups_) WriteWaiting(lock);
        // Each waits on its own: a group written wakes only its deliveries and the next writer.
        mine.changed.wait(lock, [&] { return mine.state != State::Waiting && mine.state != State::Taken; });
        while (mine.state == State::Leads) {
            mine.state = State::Waiting;
            WriteWaiting(lock);
            mine.changed.wait(lock,
                              [&] { return mine.state != State::Waiting && mine.state != State::Taken; });
        }
        lock.unlock();
        if (mine.state == State::Alone) return write_({&delivery}).at(0);
        if (mine.error) std::rethrow_exception(mine.error);
        return std::move(*mine.outcome);
    }

    // Deliveries waiting for a group.
    size_t Waiting() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    // Leads: still waiting, and called to write the next group.
    enum class State { Waiting, Leads, Taken, Done, Alone };
    struct Pending {
        const Delivery* delivery = nullptr;
        State state = State::Waiting;
        std::optional<Outcome> outcome;
        std::exception_ptr error;
        std::condition_variable changed;
    };

    // Takes the oldest waiting deliveries (the caller's among them, as it is waiting) and writes them with the
    // lock released; every one of them is settled however the write ends.
    void WriteWaiting(std::unique_lock<std::mutex>& lock) {
        std::vector<Pending*> group;
        while (!queue_.empty() && group.size() < maxGroupSize_) {
            group.push_back(queue_.front());
            queue_.pop_front();
            group.back()->state = State::Taken;
        }
        ++writing_;
        lock.unlock();
        std::vector<const Delivery*> deliveries;
        for (const Pending* p : group) deliveries.push_back(p->delivery);
        std::vector<Outcome> outcomes;
        std::exception_ptr error;
        bool separable = false;
        try {
            outcomes = write_(deliveries);
        } catch (const Separable&) {
            error = std::current_exception();
            separable = group.size() > 1;
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        --writing_;
        for (size_t i = 0; i < group.size(); ++i) {
            Pending& p = *group[i];
            if (separable) {
                p.state = State::Alone;
                p.changed.notify_one();
                continue;
            }
            if (!error && i < outcomes.size())
                p.outcome = std::move(outcomes[i]);
            else
                p.error = error ? error : std::make_exception_ptr(Separable("the delivery was not written"));
            p.state = State::Done;
            p.changed.notify_one();
        }
        // The slot just freed goes to the oldest delivery still waiting.
        if (!queue_.empty() && writing_ < maxGroups_) {
            queue_.front()->state = State::Leads;
            queue_.front()->changed.notify_one();
        }
    }

    const size_t maxGroups_;
    const size_t maxGroupSize_;
    const Write write_;
    std::mutex mutex_;
    std::deque<Pending*> queue_;
    size_t writing_ = 0;
};

}  // namespace backend
