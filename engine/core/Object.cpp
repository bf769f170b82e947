/*
 * Gives every Object a slot index and a generation, so that handles can be checked before use.
 * Construction reuses a freed slot or appends one and raises its generation; Retire empties the
 * slot, and Resolve returns null for ids that no longer match.
 */
#include "engine/core/Object.h"

namespace engine {
namespace {

struct Slots {
    std::vector<Object*> objects;
    std::vector<uint32_t> generations;
    std::vector<uint32_t> freeList;
    size_t live = 0;
};

Slots& slots() {
    static Slots s;
    return s;
}

}  // namespace

Object::Object() {
    Slots& s = slots();
    uint32_t index;
    if (!s.freeList.empty()) {
        index = s.freeList.back();
        s.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(s.objects.size());
        s.objects.push_back(nullptr);
        s.generations.push_back(0);
    }
    uint32_t gen = s.generations[index] + 1;
    // Generation 0 marks a null id, so a counter that wraps skips it.
    if (gen == 0) gen = 1;
    s.generations[index] = gen;
    s.objects[index] = this;
    id_ = {index, gen};
    ++s.live;
}

Object::~Object() {
    Retire();
}

void Object::Retire() {
    // Makes a second call harmless: the destructor of an already retired object must not free its
    // slot twice.
    if (id_.generation == 0) return;
    Slots& s = slots();
    s.objects[id_.index] = nullptr;
    s.freeList.push_back(id_.index);
    --s.live;
    id_ = {};
}

Object* Object::Resolve(ObjectId id) {
    if (id.generation == 0) return nullptr;
    Slots& s = slots();
    if (id.index >= s.objects.size() || s.generations[id.index] != id.generation) return nullptr;
    return s.objects[id.index];
}

size_t Object::LiveCount() {
    return slots().live;
}

}  // namespace engine
