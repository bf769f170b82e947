#pragma once
// Puts the localised text of String_ID on a text widget whenever the component is enabled (and when the
// language-changed notification is raised). Without UpdateText it warns and takes the widget on its own
// entity. A text that is empty or only white space leaves the widget as it is, so a missing translation
// never blanks a label set in the template. Widget is engine::TextRenderer or engine::Text.
#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Object.h"
#include "localisation/LanguageChangedSubscription.h"
#include "localisation/Localization.h"
#include "localisation/TextWidgets.h"
#include "sdk/Logger.h"

template <class Widget>
class AutoLoadText : public engine::Component {
public:
    std::string String_ID;
    engine::Ref<Widget> UpdateText;

    void OnEnable() override { Refresh(); }
    void Start() override {
        engine::Ref<AutoLoadText> self = this;
        subscription_.Subscribe([self] {
            if (self) self->Refresh();
        });
    }
    void OnDestroy() override { subscription_.Unsubscribe(); }

    void Refresh() {
        std::string text = ComposeText(Localization::GetTextWithID(String_ID));
        if (!UpdateText) {
            Nubrisk::Logger::Warning("Missing update text for object: " + entity().name());
            UpdateText = GetComponent<Widget>();
        }
        bool blank =
            std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
        if (!blank && UpdateText) TextWidgets::SetText(*UpdateText, std::move(text));
    }

protected:
    // What the widget shows for the looked-up text.
    virtual std::string ComposeText(std::string text) { return text; }

private:
    LanguageChangedSubscription subscription_;
};
