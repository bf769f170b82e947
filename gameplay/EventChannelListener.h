#pragma once
// A component that listens to one channel while it is enabled and hands each raise to its Response.
#include "engine/core/Component.h"
#include "gameplay/EventChannel.h"
#include "gameplay/EventResponse.h"

template <class Self, class Channel, class... Args>
class EventChannelListener : public engine::Component {
public:
    Channel* Event = nullptr;
    EventResponse<Args...> Response;

    void OnEnable() override {
        registeredWith_ = Event;
        if (registeredWith_) registeredWith_->RegisterListener(static_cast<Self*>(this));
    }
    // The channel it registered with, even if Event was changed meanwhile.
    void OnDisable() override {
        if (registeredWith_) registeredWith_->UnregisterListener(static_cast<Self*>(this));
        registeredWith_ = nullptr;
    }
    virtual void OnEventRaised(Args... value) { Response.Invoke(value...); }

private:
    Channel* registeredWith_ = nullptr;
};
