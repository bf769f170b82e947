#pragma once
// Asks for a store rating after one particular level; the rating button opens this app's store page.
#include "ui/UIView.h"

class RateView : public UIView {
public:
    void OnRatingButtonPressed();
};
