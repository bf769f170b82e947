#pragma once
// A manager found in the loaded scenes or, when there is none, created on its own entity on first use. It
// goes with its scene; the next read finds or makes another.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"
#include "engine/core/Query.h"
#include "sdk/ClassName.h"
#include "sdk/Logger.h"

namespace Nubrisk::Utilities {

// The lookup both auto-created kinds share: the first active T of the loaded scenes, else a new entity named
// after the class holding a new T.
template <class T>
T* FindOrCreateInstance() {
    const std::string& name = ClassName<T>();
    Logger::Info("Don't have " + name + " on Scene");
    auto found = engine::FindObjectsOfType<T>();
    if (!found.empty()) {
        if (found.size() > 1) Logger::Error("There is more than one " + name + " in the scene.");
        return found.front();
    }
    engine::Entity* holder = engine::Entity::Create(name);
    return holder->AddComponent<T>();
}

template <class T>
class SingletonAutoCreate : public engine::Component {
public:
    static T* Instance() {
        if (T* live = _instance.Get()) return live;
        T* made = FindOrCreateInstance<T>();
        _instance = made;
        return made;
    }

protected:
    static inline engine::Ref<T> _instance;
};

}  // namespace Nubrisk::Utilities
