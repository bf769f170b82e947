#include "backend/Admin.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "backend/Records.h"
#include "backend/Server.h"

namespace backend {

using Json = nlohmann::ordered_json;

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(fmt::format("cannot read {}", path));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error(fmt::format("cannot read {}", path));
    return text;
}

std::string PublishConfigFile(Store& store, const std::string& path,
                              const std::optional<std::string>& bundleId, std::optional<int64_t> minBuild,
                              std::optional<int64_t> maxBuild) {
    if (minBuild && maxBuild && *minBuild > *maxBuild)
        throw std::runtime_error(fmt::format("--min-build {} is above --max-build {}", *minBuild, *maxBuild));
    if (bundleId && bundleId->empty()) throw std::runtime_error("--bundle is empty");
    Publication publication = ReadConfigFile(ReadWholeFile(path));
    publication.bundleId = bundleId;
    publication.minBuild = minBuild;
    publication.maxBuild = maxBuild;
    store.Publish(publication);
    return publication.cfgId;
}

std::string AddCampaignFiles(Store& store, const std::string& jsonPath,
                             const std::optional<std::string>& imagePath) {
    Campaign campaign = ReadCampaignFile(ReadWholeFile(jsonPath));
    std::string image;
    if (imagePath) {
        image = ReadWholeFile(*imagePath);
        if (!IsPng(image)) throw std::runtime_error(fmt::format("{} is not a PNG file", *imagePath));
        if (image.size() > 8 * 1024 * 1024)
            throw std::runtime_error(fmt::format("{} is over 8 MiB", *imagePath));
    }
    campaign.hasImage = !image.empty();
    store.AddCampaign(campaign, image);
    return campaign.campaignId;
}

void PrintEvents(Store& store, std::ostream& out) {
    for (const StoredEvent& e : store.Events()) {
        Json line{{"nbUid", e.nbUid},
                  {"eventName", e.event.eventName},
                  {"value", e.event.value ? Json(*e.event.value) : Json(nullptr)},
                  {"timeInMs", e.event.timeInMs},
                  {"id", e.event.id},
                  {"cfgId", e.event.cfgId},
                  {"appVersion", e.event.appVersion},
                  {"batch", e.batch}};
        out << line.dump() << '\n';
    }
}

void PrintUsers(Store& store, std::ostream& out) {
    for (const User& u : store.Users()) {
        Json line{{"nbUid", u.nbUid},
                  {"developerDeviceId", u.device.developerDeviceId},
                  {"advertisingId", u.device.advertisingId},
                  {"bundleId", u.device.bundleId},
                  {"platform", u.device.platform},
                  {"country", u.device.country},
                  {"device", u.device.device},
                  {"osVersion", u.device.osVersion},
                  {"createdMs", u.createdMs}};
        out << line.dump() << '\n';
    }
}

void PrintPushRegistrations(Store& store, std::ostream& out) {
    for (const PushRegistration& r : store.PushRegistrations()) {
        Json line{{"token", r.token},       {"platform", r.platform}, {"nbUid", r.nbUid},
                  {"bundleId", r.bundleId}, {"country", r.country},   {"updatedMs", r.updatedMs}};
        out << line.dump() << '\n';
    }
}

std::string ReadToken(const std::optional<std::string>& tokenFile) {
    std::string token;
    if (tokenFile) {
        std::string text = ReadWholeFile(*tokenFile);
        token = text.substr(0, text.find('\n'));
    } else if (const char* env = std::getenv("ZOMBIE_BACKEND_TOKEN"); env) {
        token = env;
    } else {
        token = DEFAULT_TOKEN;
    }
    while (!token.empty() && (token.back() == '\r' || token.back() == ' ' || token.back() == '\t'))
        token.pop_back();
    if (token.empty()) throw std::runtime_error("the token is empty");
    return token;
}

std::string DescribeStore(const std::string& location) {
    if (!IsPostgresUri(location)) return location;
    // postgresql://user:password@host... -> postgresql://user:***@host...
    static const std::regex password(R"(^(postgres(?:ql)?://[^:/@]*):[^@]*@)");
    std::string described = std::regex_replace(location, password, "$1:***@");
    static const std::regex query(R"(password=[^&]*)");
    return std::regex_replace(described, query, "password=***");
}

}  // namespace backend
