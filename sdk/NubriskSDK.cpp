/*
 * Questions about the device are passed straight to the engine's device services, and no state is
 * kept here. Only the country code is altered on its way back.
 */
#include "sdk/NubriskSDK.h"

#include <algorithm>
#include <cctype>

#include "engine/device/DeviceServices.h"

namespace Nubrisk::SDK {

bool NubriskSDK::IsInternetConnected() {
    return engine::DeviceServices::Get().IsNetworkReachable();
}

std::string NubriskSDK::GetCountryCode() {
    std::string country = engine::DeviceServices::Get().GetLocale().country;
    // The lambda takes unsigned char because toupper is undefined for negative char values.
    std::transform(country.begin(), country.end(), country.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return country;
}

bool NubriskSDK::IsAppInstalled(std::string_view bundleID) {
    return engine::DeviceServices::Get().IsInstalled(bundleID);
}

void NubriskSDK::ShowToast(std::string_view message) {
    engine::DeviceServices::Get().ShowToast(message);
}

}  // namespace Nubrisk::SDK
