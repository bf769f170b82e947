#pragma once
// The admin commands of zombie-backend, on a Store; each throws with a message for the operator on bad input.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "backend/Store.h"

namespace backend {

// Reads a whole file (std::runtime_error naming it when it cannot).
std::string ReadWholeFile(const std::string& path);

// Publishes the configuration file at `path` as the newest for the bundle and build range given; answers its cfgId.
std::string PublishConfigFile(Store& store, const std::string& path,
                              const std::optional<std::string>& bundleId, std::optional<int64_t> minBuild,
                              std::optional<int64_t> maxBuild);

// Adds the campaign described by the JSON file, with its PNG image when a path is given; answers its campaignId.
std::string AddCampaignFiles(Store& store, const std::string& jsonPath,
                             const std::optional<std::string>& imagePath);

// One compact JSON object per line.
void PrintEvents(Store& store, std::ostream& out);
void PrintUsers(Store& store, std::ostream& out);
void PrintPushRegistrations(Store& store, std::ostream& out);

// The token the server expects: the first line of `tokenFile` when given, else $ZOMBIE_BACKEND_TOKEN, else the
// shipped default. An empty token is refused.
std::string ReadToken(const std::optional<std::string>& tokenFile);

// The store's location fit for a log line: a PostgreSQL URI loses its password.
std::string DescribeStore(const std::string& location);

}  // namespace backend
