#pragma once
// A manager placed in a scene that lives for the whole run: the first one registers itself, becomes a root
// entity and survives scene loads; any later one is destroyed with its entity. A destroyed instance reads as
// none.
#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"

namespace Nubrisk::Utilities {

template <class T>
class SingletonPersistent : public engine::Component {
public:
    static T* Instance() { return _instance.Get(); }
    static void SetInstance(T* instance) { _instance = instance; }

    // The creation step; a manager overrides it, calls this first and skips its own set-up when
    // IsDuplicate().
    void Awake() override {
        T* self = static_cast<T*>(this);
        if (T* live = _instance.Get(); live && live != self) {
            duplicate_ = true;
            engine::Entity::Destroy(&entity());
            return;
        }
        _instance = self;
        engine::Entity::DontDestroyOnLoad(&entity());
    }

    bool IsDuplicate() const { return duplicate_; }

protected:
    static inline engine::Ref<T> _instance;

private:
    bool duplicate_ = false;
};

}  // namespace Nubrisk::Utilities
