#pragma once
// The studio's dashboard: pages and JSON answers about how players play, behind an admin token of its own.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/Http.h"
#include "backend/Store.h"

namespace backend {

inline constexpr int64_t HOUR_MS = 3600 * 1000;
inline constexpr int64_t DAY_MS = 24 * HOUR_MS;
// The longest range an answer covers: longer ones are refused, so a request cannot stall the store.
inline constexpr int64_t MAX_RANGE_MS = 92 * DAY_MS;
inline constexpr const char* CHART_JS = "/usr/share/javascript/chart.js/chart.min.js";

struct DashboardSettings {
    // Empty: no one gets in (the dashboard has no built-in password).
    std::string adminToken;
    // The level solver's ratings; missing or unreadable: the difficulty page says "no rating".
    std::string difficultyFile;
    std::string chartJs = CHART_JS;
    // The session cookie only over https (the public address is https).
    bool secureCookie = false;
    // The load balancer's address: only from it is X-Forwarded-For taken as the client's address (which
    // wrong tokens are counted against).
    std::string trustedProxy;
};

// The pages' data, one JSON answer per page ("overview", "funnel", "difficulty", "adverts", "promo",
// "configs"); std::out_of_range for another name.
nlohmann::ordered_json DashboardAnswer(Store& store, const std::string& page, int64_t fromMs, int64_t toMs,
                                       const std::string& difficultyFile);

class Dashboard {
public:
    Dashboard(Store& store, DashboardSettings settings);
    ~Dashboard();
    // Adds /dashboard, its login, its files and /dashboard/api/<page> to the routes.
    void Routes(Router& http);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The admin token: the first line of `tokenFile` when given, else $ZOMBIE_DASHBOARD_TOKEN, else none.
std::string ReadDashboardToken(const std::optional<std::string>& tokenFile);

}  // namespace backend
