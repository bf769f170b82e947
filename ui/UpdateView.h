#pragma once
// Tells the player a newer build exists; the update button opens this app's store page.
#include "engine/core/Entity.h"
#include "engine/core/Object.h"
#include "ui/UIView.h"

class UpdateView : public UIView {
public:
    engine::Ref<engine::Entity> crossPromoButton;

    void OnLoaded() override;
    void OnUpdateButtonPressed();
};
