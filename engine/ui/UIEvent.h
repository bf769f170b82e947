#pragma once
// A button's event: code adds handlers as to any Event<>, and data binds named operations of components
// ("persistent calls"), which run first:
//   "onClick": [{"target": {"ref": 12}, "method": "OnClose"}, {"target": {"ref": 3}, "method": "Play", "arg":
//   2}]
// A target that is an entity gets the call as a message to its components (Entity::SendMessage).
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

struct PersistentCall {
    Ref<Object> target;
    std::string method;
    MethodArg argument;
};

class UIEvent : public Event<> {
public:
    std::vector<PersistentCall> persistentCalls;

    // Runs the persistent calls, then the handlers added by code. A call whose target is gone, or lacks the
    // operation, is skipped with a warning.
    void Invoke() const;
    // The same, handing each persistent call an event record too (pointer data for a pointer relay); a call's
    // own "arg" stays as written.
    void Invoke(const MethodArg& record) const;
};

}  // namespace engine
