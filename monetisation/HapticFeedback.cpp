/*
 * Translates the game's own feedback kinds into engine pulses and hands the pulse to the device
 * services. The enum table also binds each kind to a text name, so a kind added to the enum needs
 * a row there as well as a case in the switch. Generate keeps no state between calls.
 */
#include "monetisation/HapticFeedback.h"

#include "engine/device/DeviceServices.h"

ZP_ENUM(Nubrisk::UIFeedbackType, "Nubrisk.UIFeedbackType") {
    using T = Nubrisk::UIFeedbackType;
    e.Value("NONE", T::NONE);
    e.Value("Selection", T::Selection);
    e.Value("ImpactLight", T::ImpactLight);
    e.Value("ImpactMedium", T::ImpactMedium);
    e.Value("ImpactHeavy", T::ImpactHeavy);
    e.Value("Success", T::Success);
    e.Value("Warning", T::Warning);
    e.Value("Error", T::Error);
}

namespace Nubrisk {

void HapticFeedback::Generate(UIFeedbackType type) {
    using engine::HapticPulse;
    // Has no value yet: each case that reaches PlayHaptic assigns it first, and the default
    // returns before it could be read.
    HapticPulse pulse;
    switch (type) {
        case UIFeedbackType::Selection:
            pulse = HapticPulse::Selection;
            break;
        case UIFeedbackType::ImpactLight:
            pulse = HapticPulse::ImpactLight;
            break;
        case UIFeedbackType::ImpactMedium:
            pulse = HapticPulse::ImpactMedium;
            break;
        case UIFeedbackType::ImpactHeavy:
            pulse = HapticPulse::ImpactHeavy;
            break;
        case UIFeedbackType::Success:
            pulse = HapticPulse::Success;
            break;
        case UIFeedbackType::Warning:
            pulse = HapticPulse::Warning;
            break;
        case UIFeedbackType::Error:
            pulse = HapticPulse::Error;
            break;
        default:
            return;  // NONE and values outside the table ask for nothing
    }
    engine::DeviceServices::Get().PlayHaptic(pulse);
}

}  // namespace Nubrisk
