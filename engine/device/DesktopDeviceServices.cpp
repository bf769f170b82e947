/*
 * Answers the game's questions about the device from local sources and turns its requests into a
 * launched opener or a log line. Model, system, ids and locale are read at the first request and
 * then kept for the life of the object, so later changes to their sources go unseen. The network
 * answer expires after a second, and preferences are read anew on each call.
 */
#include "engine/device/DesktopDeviceServices.h"

#include <fmt/format.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/device/KeptId.h"

namespace engine {
namespace {

bool HasNetworkInterface() {
    struct ifaddrs* list = nullptr;
    // A failed query counts as no network.
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (struct ifaddrs* i = list; i && !found; i = i->ifa_next) {
        // The list has an entry per address, and ifa_addr is null for an interface that has none.
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
        bool running = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING);
        int family = i->ifa_addr->sa_family;
        // Other families, such as the link-layer entries Linux also lists, do not count. Finding
        // an address ends the loop through its condition, so the list is still freed below.
        found = running && (family == AF_INET || family == AF_INET6);
    }
    freeifaddrs(list);
    return found;
}

}  // namespace

std::string DesktopUrlFor(std::string_view url) {
    constexpr std::string_view kMarket = "market://details?";
    // The match is exact, so other market links, such as a search, pass unchanged.
    if (url.substr(0, kMarket.size()) != kMarket) return std::string(url);
    return fmt::format("https://play.google.com/store/apps/details?{}", url.substr(kMarket.size()));
}

// The base is initialised before the members, so offline is read before config is moved from.
DesktopDeviceServices::DesktopDeviceServices(DesktopDeviceConfig config)
    : DeviceServices(config.offline), config_(std::move(config)) {}

bool DesktopDeviceServices::NetworkReachable() {
    auto now = std::chrono::steady_clock::now();
    // Checked at 10.0 s, the answer is reused at 10.9 s and looked up again at 11.0 s. The steady
    // clock keeps changes of the system time out of this.
    if (!reachableCheckedAt_ || now - *reachableCheckedAt_ >= std::chrono::seconds(1)) {
        reachable_ = HasNetworkInterface();
        reachableCheckedAt_ = now;
    }
    return reachable_;
}

std::string DesktopDeviceServices::DeviceModel() {
    if (!model_) model_ = ReadDeviceModel();
    return *model_;
}

std::string DesktopDeviceServices::OperatingSystem() {
    if (!os_) os_ = ReadOperatingSystem();
    return *os_;
}

std::string DesktopDeviceServices::UniqueDeviceId() {
    if (!deviceId_)
        deviceId_ = LoadOrMakeId(FileSystem::Join(config_.dataDir, "device_id"), IdForm::Hex32, "device id");
    return *deviceId_;
}

AdvertisingId DesktopDeviceServices::GetAdvertisingId() {
    if (!advertisingId_)
        advertisingId_ =
            LoadOrMakeId(FileSystem::Join(config_.dataDir, "advertising_id"), IdForm::Uuid, "advertising id");
    // The id is cached but the limit is not, so a changed preference shows at the next call; unset
    // means not limited.
    return {*advertisingId_, Preferences::GetInt(kLimitAdTrackingKey, 0) != 0};
}

Locale DesktopDeviceServices::GetLocale() {
    if (!locale_) locale_ = LocaleFromEnvironment(config_.getenv);
    return *locale_;
}

bool DesktopDeviceServices::OpenUrl(std::string_view url) {
    // Tests the URL as given, before a store link is rewritten.
    if (!IsOpenableUrl(url)) {
        Log::Error(fmt::format("Device: refused to open '{}': not a URL", url));
        return false;
    }
    std::string target = DesktopUrlFor(url);
    if (config_.headless) {
        Log::Info(fmt::format("Device: open URL {} (headless: not opened)", target));
        // Reported as success, so callers behave as they would with a desktop.
        return true;
    }
    std::vector<std::string> argv = config_.opener;
    argv.push_back(target);
    std::string error;
    if (!config_.launcher(argv, &error)) {
        Log::Error(fmt::format("Device: cannot open URL {}: {}", target, error));
        return false;
    }
    Log::Info(fmt::format("Device: opened URL {}", target));
    return true;
}

bool DesktopDeviceServices::IsInstalled(std::string_view bundleId) {
    // An empty id would otherwise match the gap in a list like "a,,b".
    if (bundleId.empty()) return false;
    std::string list = Preferences::GetString(kInstalledAppsKey);
    std::string_view rest = list;
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        // Whole items are compared after trimming spaces: "a.b, c.d" holds "c.d" but not "c".
        if (item == bundleId) return true;
        // Needed after the last item: npos + 1 wraps to 0, so nothing would be removed and the
        // loop would never end.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

void DesktopDeviceServices::ShowToast(std::string_view message) {
    Log::Info(fmt::format("Device: toast \"{}\"", message));
}

void DesktopDeviceServices::PlayHaptic(HapticPulse pulse) {
    Log::Info(fmt::format("Device: haptic pulse {}", ToString(pulse)));
}

}  // namespace engine
