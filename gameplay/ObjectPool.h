#pragma once
// Reusable copies of one template entity, so that bullets, effects and spit blobs are taken and handed back
// instead of being created and destroyed during play. Entities are held by handle: one destroyed from outside
// the pool (its scene unloaded, a stray Destroy) reads as absent and is dropped, never touched.
#include <cstdint>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Object.h"

class ObjectPool {
public:
    // Makes size inactive copies of prefab under parent (none for size <= 0).
    explicit ObjectPool(engine::Entity* prefab, int32_t size = 5, engine::Entity* parent = nullptr);

    // Last handed back, first handed out.
    std::vector<engine::Ref<engine::Entity>> deactiveGroup;
    // In the order handed out.
    std::vector<engine::Ref<engine::Entity>> activeGroup;
    int32_t max_size = 0;

    // A copy of prefab at parent's origin (the prefab's own scale), inactive.
    static engine::Entity* GenerateNew(engine::Entity* prefab, engine::Entity* parent);

    // An inactive entity for the caller to place, activate and start. When the stack is empty the pool grows
    // by copying its first entity in use; with none in use (size 0, or after ClearAll) it throws
    // std::logic_error.
    engine::Entity* Get();
    template <class T>
    T* Get() {
        engine::Entity* e = Get();
        return e ? e->GetComponent<T>() : nullptr;
    }

    // Hands go back (an entity the pool never made is adopted).
    void Deactive(engine::Entity* go);
    // Hands every entity back and keeps at most max_size inactive ones; the rest are destroyed.
    void CleanUpObjects();
    // Destroys every entity of the pool.
    void ClearAll();

    // Entities this pool has created since it was built (growth shows up here).
    int64_t createdCount() const { return created_; }

private:
    int64_t created_ = 0;
};
