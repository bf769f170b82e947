#pragma once
// The relay native code calls by name on a device with a stylus: a tap on the pen raises ApplePencilTap.
// Nothing calls it on a desktop.
#include <string>

#include "engine/core/Component.h"

class BasicEvent;

namespace Nubrisk {

class NBHelperCallback : public engine::Component {
public:
    BasicEvent* ApplePencilTap = nullptr;

    void OnApplePencil(const std::string& dataString);
};

}  // namespace Nubrisk
