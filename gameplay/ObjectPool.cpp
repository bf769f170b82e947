#include "gameplay/ObjectPool.h"

#include <algorithm>
#include <stdexcept>

#include "sdk/Logger.h"

using engine::Entity;
using engine::Ref;

namespace {

bool Alive(const Ref<Entity>& e) {
    Entity* p = e.Get();
    return p && !p->isDestroyed();
}

}  // namespace

ObjectPool::ObjectPool(Entity* prefab, int32_t size, Entity* parent) : max_size(size) {
    if (!prefab) {
        Nubrisk::Logger::Error("no template entity: the pool starts empty", "[ObjectPool]");
        return;
    }
    for (int32_t i = 0; i < size; ++i) {
        deactiveGroup.emplace_back(GenerateNew(prefab, parent));
        ++created_;
    }
}

Entity* ObjectPool::GenerateNew(Entity* prefab, Entity* parent) {
    Entity* copy = Entity::Instantiate(*prefab, parent);
    copy->transform().localPosition = {0, 0, 0};
    copy->transform().localRotation = {1, 0, 0, 0};
    copy->transform().localScale = prefab->transform().localScale;
    copy->SetActive(false);
    return copy;
}

Entity* ObjectPool::Get() {
    // An entity destroyed from outside is dropped and the next one tried: giving up on the first would
    // grow the pool needlessly, or throw although live entities wait on the stack.
    while (!deactiveGroup.empty()) {
        Ref<Entity> top = deactiveGroup.back();
        deactiveGroup.pop_back();
        if (Alive(top)) {
            activeGroup.push_back(top);
            return top.Get();
        }
    }
    // Entities in use that were destroyed from outside cannot serve as the template.
    std::erase_if(activeGroup, [](const Ref<Entity>& e) { return !Alive(e); });
    if (activeGroup.empty())
        throw std::logic_error("You should new ObjectPool and pass the default prefab first");
    Entity* templ = activeGroup.front().Get();
    Entity* copy = GenerateNew(templ, templ->parent());
    ++created_;
    activeGroup.emplace_back(copy);
    return copy;
}

void ObjectPool::Deactive(Entity* go) {
    if (!go || go->isDestroyed()) return;
    Ref<Entity> ref(go);
    if (auto it = std::find(activeGroup.begin(), activeGroup.end(), ref); it != activeGroup.end())
        activeGroup.erase(it);
    go->SetActive(false);
    // Handing the same entity back twice must not put it on the stack twice: it would be handed out twice.
    if (std::find(deactiveGroup.begin(), deactiveGroup.end(), ref) == deactiveGroup.end())
        deactiveGroup.push_back(ref);
}

void ObjectPool::CleanUpObjects() {
    while (!activeGroup.empty()) {
        Ref<Entity> last = activeGroup.back();
        activeGroup.pop_back();
        if (!Alive(last)) continue;
        if (static_cast<int64_t>(deactiveGroup.size()) < max_size) {
            deactiveGroup.push_back(last);
            last->SetActive(false);
        } else {
            Entity::Destroy(last.Get());
        }
    }
    while (static_cast<int64_t>(deactiveGroup.size()) > std::max<int32_t>(max_size, 0)) {
        Ref<Entity> top = deactiveGroup.back();
        deactiveGroup.pop_back();
        if (Alive(top)) Entity::Destroy(top.Get());
    }
}

void ObjectPool::ClearAll() {
    while (!activeGroup.empty()) {
        if (Alive(activeGroup.back())) Entity::Destroy(activeGroup.back().Get());
        activeGroup.pop_back();
    }
    while (!deactiveGroup.empty()) {
        if (Alive(deactiveGroup.back())) Entity::Destroy(deactiveGroup.back().Get());
        deactiveGroup.pop_back();
    }
}
