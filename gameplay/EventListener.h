#pragma once
// Two notifications reached from code rather than through channels: the reset button and a change of
// language. One per scene (the scene that holds it).
#include <functional>

#include "engine/core/Event.h"
#include "sdk/SingletonBehavior.h"

class EventListener : public Nubrisk::Utilities::SingletonBehavior<EventListener> {
public:
    using Token = engine::Event<>::Token;

    engine::Event<> ResetButtonEvents;
    engine::Event<> LanguageChangedEvents;

    Token add_ResetButtonEvents(std::function<void()> callback) {
        return ResetButtonEvents.Add(std::move(callback));
    }
    void remove_ResetButtonEvents(Token token) { ResetButtonEvents.Remove(token); }
    void DispatchResetButton() { ResetButtonEvents.Raise(); }

    Token add_LanguageChangedEvents(std::function<void()> callback) {
        return LanguageChangedEvents.Add(std::move(callback));
    }
    void remove_LanguageChangedEvents(Token token) { LanguageChangedEvents.Remove(token); }
    void DispatchLanguageChanged() { LanguageChangedEvents.Raise(); }
};
