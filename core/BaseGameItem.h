#pragma once
// The root of every mini-game item. Items take no per-frame callbacks of their own: their game drives them.
#include "engine/core/Component.h"

namespace BaseGame {

class BaseGameItem : public engine::Component {
protected:
    BaseGameItem() = default;
};

}  // namespace BaseGame
