#pragma once
// Gives a text widget the current language's font whenever the component is enabled (and when the
// language-changed notification is raised): the language's RegularFont (none: the widget's default font),
// and its OutlineMaterial for an outlined text or else its RegularMaterial, when the language has that
// material. Nothing happens before a language is chosen. Widget is engine::TextRenderer or engine::Text.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "localisation/LanguageChangedSubscription.h"
#include "localisation/Localization.h"
#include "localisation/TextWidgets.h"

template <class Widget>
class AutoLoadFontOn : public engine::Component {
public:
    engine::Ref<Widget> UpdateText;
    bool IsOutlineText = false;

    void OnEnable() override { UpdateFonts(); }
    void Start() override {
        engine::Ref<AutoLoadFontOn> self = this;
        subscription_.Subscribe([self] {
            if (self) self->UpdateFonts();
        });
    }
    void OnDestroy() override { subscription_.Unsubscribe(); }

    void UpdateFonts() {
        Localization* localization = Localization::Instance();
        const LanguageInfo* info = localization ? localization->CurrentLanguageInfo() : nullptr;
        if (!info) return;
        if (!UpdateText) UpdateText = GetComponent<Widget>();
        Widget* widget = UpdateText.Get();
        if (!widget) return;
        TextWidgets::SetFont(*widget, info->RegularFont);
        std::shared_ptr<engine::Material> material =
            IsOutlineText ? info->OutlineMaterial : info->RegularMaterial;
        if (material) TextWidgets::SetSharedMaterial(*widget, std::move(material));
        AfterFontSet(*widget, *info);
    }

protected:
    virtual void AfterFontSet(Widget& widget, const LanguageInfo& info) {
        (void)widget;
        (void)info;
    }

private:
    LanguageChangedSubscription subscription_;
};
