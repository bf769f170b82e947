/*
 * Turns a call made by name into a game event; the string argument is dropped, and with no event
 * assigned the call does nothing.
 */
#include "monetisation/NBHelperCallback.h"

#include "engine/core/Fields.h"
#include "gameplay/BasicEvent.h"

ZP_COMPONENT(Nubrisk::NBHelperCallback, "Nubrisk.NBHelperCallback") {
    type.Field("ApplePencilTap", &Nubrisk::NBHelperCallback::ApplePencilTap);
    type.Method("OnApplePencil", &Nubrisk::NBHelperCallback::OnApplePencil);
}

namespace Nubrisk {

void NBHelperCallback::OnApplePencil(const std::string&) {
    if (ApplePencilTap) ApplePencilTap->Raise();
}

}  // namespace Nubrisk
