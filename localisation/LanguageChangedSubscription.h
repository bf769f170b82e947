#pragma once
// A text or font component's hold on the language-changed notification of the scene's EventListener: taken
// at Start when a listener exists, given back at destruction (if that listener still exists).
#include <functional>

#include "engine/core/Object.h"
#include "gameplay/EventListener.h"

class LanguageChangedSubscription {
public:
    void Subscribe(std::function<void()> refresh) {
        Unsubscribe();
        EventListener* listener = EventListener::Instance();
        if (!listener) return;
        listener_ = listener;
        token_ = listener->add_LanguageChangedEvents(std::move(refresh));
    }
    void Unsubscribe() {
        if (EventListener* listener = listener_.Get()) listener->remove_LanguageChangedEvents(token_);
        listener_ = nullptr;
    }
    bool subscribed() const { return static_cast<bool>(listener_); }

private:
    engine::Ref<EventListener> listener_;
    EventListener::Token token_ = 0;
};
