#pragma once
// A button's event: data-bound calls (engine/core/BoundCall.h) run first, then handlers that code adds as to
// any Event<>:
//   "onClick": [{"target": {"ref": 12}, "method": "OnClose"}, {"target": {"ref": 3}, "method": "Play", "arg": 2}]
#include "engine/core/BoundCall.h"

namespace engine {

using UIEvent = BoundEvent<>;

}  // namespace engine
