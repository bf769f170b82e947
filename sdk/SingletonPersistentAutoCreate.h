#pragma once
// A manager found in the loaded scenes or created on first use, that then survives scene loads for the run.
// Creation does not register a component (the getter does); a second one created while one lives is
// destroyed.
#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"
#include "sdk/SingletonAutoCreate.h"

namespace Nubrisk::Utilities {

template <class T>
class SingletonPersistentAutoCreate : public engine::Component {
public:
    static T* Instance() {
        if (T* live = _instance.Get()) return live;
        T* made = FindOrCreateInstance<T>();
        _instance = made;
        engine::Entity::DontDestroyOnLoad(&made->entity());
        return made;
    }

    // The creation step; a manager overrides it, calls this first and skips its own set-up when
    // IsDuplicate().
    void Awake() override {
        if (T* live = _instance.Get(); live && live != static_cast<T*>(this)) {
            duplicate_ = true;
            engine::Entity::Destroy(&entity());
        }
    }

    bool IsDuplicate() const { return duplicate_; }

protected:
    static inline engine::Ref<T> _instance;

private:
    bool duplicate_ = false;
};

}  // namespace Nubrisk::Utilities
