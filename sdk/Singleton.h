#pragma once
// A plain object made on first use and kept for the run (World::Reset, which starts a run over, drops it).
#include <memory>

#include "engine/core/World.h"

namespace Nubrisk::Utilities {

template <class T>
class Singleton {
public:
    static T* Instance() {
        if (!_instance) {
            static const bool hooked = [] {
                engine::World::Get().onReset.Add([] { _instance.reset(); });
                return true;
            }();
            (void)hooked;
            _instance = std::make_unique<T>();
        }
        return _instance.get();
    }

protected:
    Singleton() = default;
    static inline std::unique_ptr<T> _instance;
};

}  // namespace Nubrisk::Utilities
