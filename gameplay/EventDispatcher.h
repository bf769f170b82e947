#pragma once
// Lets data (a button's click, an animation event) raise a channel: OnTriggerEvent raises RaiseEvent, when
// set.
#include "engine/core/Component.h"

template <class Channel, class... Args>
class EventDispatcher : public engine::Component {
public:
    Channel* RaiseEvent = nullptr;

    void OnTriggerEvent(Args... value) {
        if (RaiseEvent) RaiseEvent->Raise(value...);
    }
};
