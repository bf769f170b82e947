#pragma once
// The bookkeeping of touching collider pairs shared by the 3D and 2D worlds (engine internal). After each
// step the world notes every pair its engine reports touching; the ledger compares them with the pairs of
// the previous step, so that every begin and every end is reported exactly once, and hands out the
// callbacks in a way that survives callbacks which disable, deactivate or destroy either side:
//
//   ledger.BeginStep();
//   for (each touching pair) ledger.Note(a, b, trigger, canBegin, source);
//   auto changes = ledger.Update();        // pairs that ended, pairs that began (sorted by key)
//   ... gather contact details for changes.begun while the engine's contacts are still valid ...
//   ledger.Deliver(changes, sink);         // sink.Exit(self, other, trigger), sink.Enter(self, other, trigger, i)
//
// A pair that turns from solid to trigger (or back) ends as the one and begins as the other. When a collider
// leaves the simulation (Forget), its pairs end at once and only the side that stays hears of it. Pairs are
// keyed by the colliders' registration serials, so the order of callbacks does not depend on addresses.
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <class C>
class ContactLedger {
public:
    struct Key {
        uint64_t a = 0, b = 0;  // serials, a < b
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    // A pair touching in this step; a has the lower serial.
    struct Touching {
        Key key;
        C* a = nullptr;
        C* b = nullptr;
        bool trigger = false;
        bool canBegin = true;          // some point is close enough for a new contact to begin
        bool swapped = false;          // a and b are the reverse of the order they were noted in
        const void* source = nullptr;  // the engine's own contact, for the details of a pair that begins
    };
    struct Pair {
        Ref<C> a, b;
        bool trigger = false;
        bool enteredA = false, enteredB = false;
    };
    struct Changes {
        std::vector<Pair> ended;
        std::vector<Touching> begun;
        bool empty() const { return ended.empty() && begun.empty(); }
    };

    static Key KeyOf(const C* x, const C* y) {
        return y->serial_ < x->serial_ ? Key{y->serial_, x->serial_} : Key{x->serial_, y->serial_};
    }

    void BeginStep() {
        seen_.clear();
        order_.clear();
    }

    // A pair the engine reports touching now, in either order, as often as it likes.
    void Note(C* x, C* y, bool trigger, bool canBegin = true, const void* source = nullptr) {
        bool swap = y->serial_ < x->serial_;
        Key key = KeyOf(x, y);
        order_.push_back({key, static_cast<uint32_t>(seen_.size())});
        seen_.push_back({key, swap ? y : x, swap ? x : y, trigger, canBegin, swap, source});
    }

    Changes Update() {
        // Keys alone are sorted (small entries); one walk then compares them with the pairs, also in key order.
        std::sort(order_.begin(), order_.end(),
                  [](const Ordered& x, const Ordered& y) { return x.key < y.key; });
        Changes out;
        auto it = pairs_.begin();
        auto end = [&] {
            out.ended.push_back(it->second);
            it = pairs_.erase(it);
        };
        for (size_t i = 0; i < order_.size();) {
            Touching t = seen_[order_[i].index];
            for (++i; i < order_.size() && order_[i].key == t.key; ++i)
                t.canBegin |= seen_[order_[i].index].canBegin;
            while (it != pairs_.end() && it->first < t.key) end();
            if (it != pairs_.end() && it->first == t.key) {
                if (it->second.trigger == t.trigger) {
                    ++it;  // still touching
                    continue;
                }
                end();  // turned from solid to trigger or back: ends, and begins anew below
            }
            if (!t.canBegin) continue;
            Pair p;
            p.a = t.a;
            p.b = t.b;
            p.trigger = t.trigger;
            it = std::next(pairs_.emplace_hint(it, t.key, p));
            out.begun.push_back(t);
        }
        while (it != pairs_.end()) end();
        return out;
    }

    // Index of a begun pair in changes.begun, or -1.
    static int IndexOf(const Changes& changes, const Key& key) {
        auto it = std::lower_bound(changes.begun.begin(), changes.begun.end(), Touching{key},
                                   [](const Touching& x, const Touching& y) { return x.key < y.key; });
        return it != changes.begun.end() && it->key == key ? static_cast<int>(it - changes.begun.begin())
                                                           : -1;
    }

    template <class Sink>
    void Deliver(const Changes& changes, Sink& sink) {
        for (const Pair& p : changes.ended) DeliverExit(p, p.enteredA, p.enteredB, sink);
        // Callbacks may disable or destroy colliders: look the pair up again before each side.
        for (size_t i = 0; i < changes.begun.size(); ++i) {
            const Key& key = changes.begun[i].key;
            for (int side = 0; side < 2; ++side) {
                auto it = pairs_.find(key);
                if (it == pairs_.end()) break;
                C* a = it->second.a.Get();
                C* b = it->second.b.Get();
                if (!a || !b || !a->registered_ || !b->registered_) break;
                (side == 0 ? it->second.enteredA : it->second.enteredB) = true;
                if (side == 0)
                    sink.Enter(a, b, it->second.trigger, i);
                else
                    sink.Enter(b, a, it->second.trigger, i);
            }
        }
    }

    // The collider leaves the simulation (already unregistered): its pairs end now.
    template <class Sink>
    void Forget(const C* leaving, Sink& sink) {
        std::vector<Pair> gone;
        for (auto it = pairs_.begin(); it != pairs_.end();) {
            if (it->first.a == leaving->serial_ || it->first.b == leaving->serial_) {
                gone.push_back(it->second);
                it = pairs_.erase(it);
            } else {
                ++it;
            }
        }
        for (const Pair& p : gone) DeliverExit(p, p.enteredA, p.enteredB, sink);
    }

    bool Touches(const C* x, const C* y) const { return pairs_.count(KeyOf(x, y)) > 0; }
    size_t size() const { return pairs_.size(); }
    void Clear() {
        pairs_.clear();
        BeginStep();
    }

private:
    template <class Sink>
    void DeliverExit(const Pair& pair, bool toA, bool toB, Sink& sink) {
        // Only a side still in the simulation hears of it; the first callback may destroy either side.
        C* a = pair.a.Get();
        C* b = pair.b.Get();
        if (toA && a && b && a->registered_) sink.Exit(a, b, pair.trigger);
        a = pair.a.Get();
        b = pair.b.Get();
        if (toB && a && b && b->registered_) sink.Exit(b, a, pair.trigger);
    }

    struct Ordered {
        Key key;
        uint32_t index;  // into seen_
    };
    std::map<Key, Pair> pairs_;
    std::vector<Touching> seen_;  // this step's reports, reused every step
    std::vector<Ordered> order_;  // their keys, sorted by Update
};

}  // namespace engine
