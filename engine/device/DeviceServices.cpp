/*
 * Keeps the run's device object in one lazily filled slot. Get builds the desktop form from the
 * Application and Backends settings when the slot is empty, Use fills or replaces the slot
 * directly, and a world reset empties it. A reference from Get stays valid only until the next
 * reset or Use.
 */
#include "engine/device/DeviceServices.h"

#include <cctype>

#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/World.h"
#include "engine/device/DesktopDeviceServices.h"

namespace engine {
namespace {

struct Module {
    std::unique_ptr<DeviceServices> services;

    // Runs when either Get or Use first touches the module, so an object put in place by Use is
    // dropped on reset as well.
    Module() {
        World::Get().onReset.Add([this] { services.reset(); });
    }

    DeviceServices& Get() {
        if (!services) {
            DesktopDeviceConfig config;
            config.dataDir = Application::persistentDataPath();
            config.offline = Backends::offline;
            config.headless = Backends::headless;
            services = std::make_unique<DesktopDeviceServices>(std::move(config));
        }
        return *services;
    }
};

Module& module() {
    static Module* m = new Module();  // never destroyed, like the world it hooks
    return *m;
}

}  // namespace

std::string_view ToString(HapticPulse pulse) {
    switch (pulse) {
        case HapticPulse::Selection:
            return "Selection";
        case HapticPulse::ImpactLight:
            return "ImpactLight";
        case HapticPulse::ImpactMedium:
            return "ImpactMedium";
        case HapticPulse::ImpactHeavy:
            return "ImpactHeavy";
        case HapticPulse::Success:
            return "Success";
        case HapticPulse::Warning:
            return "Warning";
        case HapticPulse::Error:
            return "Error";
    }
    return "?";
}

DeviceServices& DeviceServices::Get() {
    return module().Get();
}

void DeviceServices::Use(std::unique_ptr<DeviceServices> services) {
    module().services = std::move(services);
}

bool IsOpenableUrl(std::string_view url) {
    size_t colon = url.find(':');
    // Text is needed on both sides of the first colon: ":x" and "https:" fail, "market:x" goes on.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == url.size()) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (char c : url.substr(0, colon))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    // The bytes are read unsigned because UTF-8 bytes from 0x80 up would be negative as signed
    // chars and fail the < 0x20 test.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace engine
