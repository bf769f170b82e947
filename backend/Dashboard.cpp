#include "backend/Dashboard.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <sstream>

#include <fmt/format.h>

#include "backend/Admin.h"
#include "backend/Log.h"
#include "sdk/EventsDef.h"

namespace backend {

// The page, login form, script and style sheet, built into the binary (DashboardFiles.cpp is generated).
const std::map<std::string, std::string>& DashboardFiles();

namespace {

using Json = nlohmann::ordered_json;
using Nubrisk::SDK::EventsDef;

constexpr const char* COOKIE = "zp_dashboard";
constexpr int64_t SESSION_MS = 12 * HOUR_MS;
constexpr size_t MAX_SESSIONS = 256;
// Times beyond this are no one's clock (year 2100).
constexpr int64_t LATEST_MS = 4102444800000;

int64_t Int(const std::optional<std::string>& text) {
    return text ? std::stoll(*text) : 0;
}
double Real(const std::optional<std::string>& text) {
    return text ? std::stod(*text) : 0.0;
}
std::string Str(const std::optional<std::string>& text) {
    return text.value_or("");
}
Json Ratio(int64_t part, int64_t whole) {
    return whole > 0 ? Json(static_cast<double>(part) / static_cast<double>(whole)) : Json(nullptr);
}

// "level_attempts_12" -> 12; none when the suffix is not a number.
std::optional<int64_t> LevelIndex(const std::string& eventName) {
    size_t underscore = eventName.find_last_of('_');
    if (underscore == std::string::npos) return std::nullopt;
    int64_t index = 0;
    const char* begin = eventName.data() + underscore + 1;
    const char* end = eventName.data() + eventName.size();
    auto [at, error] = std::from_chars(begin, end, index);
    if (error != std::errc() || at != end || begin == end) return std::nullopt;
    return index;
}

// A page's aggregates, asked for side by side (each store answers from several connections at once), in
// the order given.
std::vector<std::vector<DashboardRow>> Together(Store& store, std::initializer_list<DashboardQuery> queries,
                                                int64_t from, int64_t to) {
    std::vector<std::future<std::vector<DashboardRow>>> answers;
    for (DashboardQuery query : queries)
        answers.push_back(std::async(std::launch::async,
                                     [&store, query, from, to] { return store.Dashboard(query, from, to); }));
    std::vector<std::vector<DashboardRow>> rows;
    for (auto& answer : answers) rows.push_back(answer.get());
    return rows;
}

// Each aggregate's rows by name (the columns as Store.h lists them); a row of another width is the store's
// fault, answered 500.
struct Columns {
    const DashboardRow& row;
    size_t next = 0;
    std::optional<std::string> Take() { return row.at(next++); }
    std::string Text() { return Str(Take()); }
    int64_t Integer() { return Int(Take()); }
    double Number() { return Real(Take()); }
    std::optional<int64_t> MaybeInteger() {
        auto t = Take();
        return t ? std::optional(std::stoll(*t)) : std::nullopt;
    }
};

template <class Row, class Read>
std::vector<Row> ReadRows(const std::vector<DashboardRow>& rows, size_t width, Read read) {
    std::vector<Row> out;
    for (const DashboardRow& row : rows) {
        if (row.size() != width)
            throw StoreError(
                fmt::format("a dashboard row of {} columns where {} were expected", row.size(), width));
        Columns c{row};
        out.push_back(read(c));
    }
    return out;
}

struct HourRow {
    int64_t hour = 0, events = 0, devices = 0, sessions = 0;
};
struct TotalsRow {
    int64_t events = 0, devices = 0, sessions = 0;
};
struct LevelCountRow {
    std::string eventName, level;
    int64_t events = 0, devices = 0;
};
struct FirstWinRow {
    std::string level;
    double medianAttempts = 0;
};
struct LastLevelRow {
    std::string level;
    int64_t devices = 0;
};
struct AdvertRow {
    std::string eventName;
    int64_t events = 0, sessions = 0;
};
struct CrossPromoRow {
    std::string campaignId, eventName;
    int64_t events = 0;
};
struct ConfigDevicesRow {
    std::string cfgId;
    int64_t devices = 0, events = 0;
};
struct PublicationRow {
    std::string cfgId;
    std::optional<std::string> bundleId;
    std::optional<int64_t> minBuild, maxBuild;
    int64_t publishedMs = 0;
};
struct PushPlatformRow {
    std::string platform;
    int64_t registrations = 0, newestMs = 0;
};

std::vector<HourRow> Hours(const std::vector<DashboardRow>& rows) {
    return ReadRows<HourRow>(rows, 4, [](Columns& c) {
        return HourRow{c.Integer(), c.Integer(), c.Integer(), c.Integer()};
    });
}
TotalsRow Totals(const std::vector<DashboardRow>& rows) {
    auto totals = ReadRows<TotalsRow>(rows, 3, [](Columns& c) {
        return TotalsRow{c.Integer(), c.Integer(), c.Integer()};
    });
    if (totals.size() != 1) throw StoreError("the dashboard's totals are not one row");
    return totals[0];
}
std::vector<LevelCountRow> LevelCounts(const std::vector<DashboardRow>& rows) {
    return ReadRows<LevelCountRow>(rows, 4, [](Columns& c) {
        return LevelCountRow{c.Text(), c.Text(), c.Integer(), c.Integer()};
    });
}
std::vector<FirstWinRow> FirstWins(const std::vector<DashboardRow>& rows) {
    return ReadRows<FirstWinRow>(rows, 2, [](Columns& c) { return FirstWinRow{c.Text(), c.Number()}; });
}
std::vector<LastLevelRow> LastLevels(const std::vector<DashboardRow>& rows) {
    return ReadRows<LastLevelRow>(rows, 2, [](Columns& c) { return LastLevelRow{c.Text(), c.Integer()}; });
}
std::vector<AdvertRow> AdvertCounts(const std::vector<DashboardRow>& rows) {
    return ReadRows<AdvertRow>(rows, 3, [](Columns& c) {
        return AdvertRow{c.Text(), c.Integer(), c.Integer()};
    });
}
std::vector<CrossPromoRow> CrossPromoCounts(const std::vector<DashboardRow>& rows) {
    return ReadRows<CrossPromoRow>(rows, 3, [](Columns& c) {
        return CrossPromoRow{c.Text(), c.Text(), c.Integer()};
    });
}
std::vector<ConfigDevicesRow> ConfigDevices(const std::vector<DashboardRow>& rows) {
    return ReadRows<ConfigDevicesRow>(rows, 3, [](Columns& c) {
        return ConfigDevicesRow{c.Text(), c.Integer(), c.Integer()};
    });
}
std::vector<PublicationRow> Publications(const std::vector<DashboardRow>& rows) {
    return ReadRows<PublicationRow>(rows, 5, [](Columns& c) {
        PublicationRow p;
        p.cfgId = c.Text();
        p.bundleId = c.Take();
        p.minBuild = c.MaybeInteger();
        p.maxBuild = c.MaybeInteger();
        p.publishedMs = c.Integer();
        return p;
    });
}
std::vector<PushPlatformRow> PushPlatforms(const std::vector<DashboardRow>& rows) {
    return ReadRows<PushPlatformRow>(rows, 3, [](Columns& c) {
        return PushPlatformRow{c.Text(), c.Integer(), c.Integer()};
    });
}

struct LevelRow {
    std::optional<int64_t> index;
    int64_t attempts = 0, attemptDevices = 0, completions = 0, completionDevices = 0, stopped = 0;
    std::optional<double> medianAttempts;
};

// Per level name, in play order (the index the game sends; levels without one go last, by name).
std::vector<std::pair<std::string, LevelRow>> Levels(Store& store, int64_t from, int64_t to) {
    std::map<std::string, LevelRow> levels;
    auto answers = Together(
        store, {DashboardQuery::LEVEL_COUNTS, DashboardQuery::FIRST_WIN, DashboardQuery::LAST_LEVELS}, from,
        to);
    for (const LevelCountRow& row : LevelCounts(answers[0])) {
        LevelRow& level = levels[row.level];
        auto index = LevelIndex(row.eventName);
        if (index && (!level.index || *index < *level.index)) level.index = index;
        if (row.eventName.starts_with(std::string(EventsDef::LEVEL_ATTEMPTS) + "_")) {
            level.attempts += row.events;
            level.attemptDevices += row.devices;
        } else {
            level.completions += row.events;
            level.completionDevices += row.devices;
        }
    }
    for (const FirstWinRow& row : FirstWins(answers[1]))
        levels[row.level].medianAttempts = row.medianAttempts;
    for (const LastLevelRow& row : LastLevels(answers[2])) levels[row.level].stopped = row.devices;
    std::vector<std::pair<std::string, LevelRow>> ordered(levels.begin(), levels.end());
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        int64_t ia = a.second.index.value_or(INT64_MAX), ib = b.second.index.value_or(INT64_MAX);
        return ia != ib ? ia < ib : a.first < b.first;
    });
    return ordered;
}

struct Rating {
    std::optional<double> winShare;
    std::optional<int64_t> fewestActions;
};

// The solver's file: an array of {level, winShare or randomWinShare, fewestActions}, or an object holding such an array
// ("levels") or mapping level names to {winShare, fewestActions}. Anything unreadable counts as no rating.
std::map<std::string, Rating> ReadRatings(const std::string& path, bool& present) {
    std::map<std::string, Rating> ratings;
    present = false;
    if (path.empty() || !std::filesystem::exists(path)) return ratings;
    std::ifstream in(path);
    Json file = Json::parse(in, nullptr, false);
    if (file.is_discarded()) {
        Log("dashboard: {} is not JSON; showing no solver rating", path);
        return ratings;
    }
    auto add = [&](const std::string& level, const Json& item) {
        if (!item.is_object() || level.empty()) return;
        Rating r;
        // The solver names it randomWinShare (the share of random plausible inputs that win).
        for (const char* key : {"winShare", "randomWinShare"})
            if (auto it = item.find(key); it != item.end() && it->is_number()) r.winShare = it->get<double>();
        if (auto it = item.find("fewestActions"); it != item.end() && it->is_number_integer())
            r.fewestActions = it->get<int64_t>();
        ratings[level] = r;
    };
    auto addArray = [&](const Json& array) {
        for (const Json& item : array)
            if (item.is_object() && item.contains("level") && item["level"].is_string())
                add(item["level"].get<std::string>(), item);
    };
    if (file.is_array()) {
        addArray(file);
    } else if (file.is_object() && file.contains("levels") && file["levels"].is_array()) {
        addArray(file["levels"]);
    } else if (file.is_object()) {
        for (const auto& [level, item] : file.items()) add(level, item);
    }
    present = !ratings.empty();
    if (!present) Log("dashboard: {} holds no level ratings", path);
    return ratings;
}

Json Overview(Store& store, int64_t from, int64_t to) {
    auto answers = Together(store, {DashboardQuery::TOTALS, DashboardQuery::HOURS}, from, to);
    const TotalsRow t = Totals(answers[0]);
    Json hours = Json::array();
    for (const HourRow& h : Hours(answers[1]))
        hours.push_back({{"hourMs", h.hour * HOUR_MS},
                         {"events", h.events},
                         {"devices", h.devices},
                         {"sessions", h.sessions}});
    return {{"totals", {{"events", t.events}, {"devices", t.devices}, {"sessions", t.sessions}}},
            {"hours", hours}};
}

Json Funnel(Store& store, int64_t from, int64_t to) {
    Json rows = Json::array();
    for (const auto& [name, l] : Levels(store, from, to)) {
        rows.push_back({{"index", l.index ? Json(*l.index) : Json(nullptr)},
                        {"level", name},
                        {"attempts", l.attempts},
                        {"players", l.attemptDevices},
                        {"completions", l.completions},
                        {"winners", l.completionDevices},
                        {"completionRate", Ratio(l.completionDevices, l.attemptDevices)},
                        {"medianAttemptsToWin", l.medianAttempts ? Json(*l.medianAttempts) : Json(nullptr)},
                        {"stoppedHere", l.stopped}});
    }
    return {{"levels", rows}};
}

Json Difficulty(Store& store, int64_t from, int64_t to, const std::string& difficultyFile) {
    bool present = false;
    auto ratings = ReadRatings(difficultyFile, present);
    Json rows = Json::array();
    auto rated = [&](const std::string& name, Json row) {
        auto it = ratings.find(name);
        bool has = it != ratings.end();
        row["solverWinShare"] = has && it->second.winShare ? Json(*it->second.winShare) : Json(nullptr);
        row["fewestActions"] =
            has && it->second.fewestActions ? Json(*it->second.fewestActions) : Json(nullptr);
        row["rating"] = has ? "solver" : "no rating";
        if (has) ratings.erase(it);
        rows.push_back(std::move(row));
    };
    for (const auto& [name, l] : Levels(store, from, to)) {
        rated(name, {{"index", l.index ? Json(*l.index) : Json(nullptr)},
                     {"level", name},
                     {"attempts", l.attempts},
                     {"completions", l.completions},
                     {"playerWinShare", Ratio(l.completions, l.attempts)}});
    }
    // Rated levels no one played in the range still show, at the end.
    std::vector<std::string> unplayed;
    for (const auto& [name, r] : ratings) unplayed.push_back(name);
    for (const auto& name : unplayed)
        rated(name, {{"index", nullptr},
                     {"level", name},
                     {"attempts", 0},
                     {"completions", 0},
                     {"playerWinShare", nullptr}});
    return {{"rating", present ? "solver" : "no rating"}, {"levels", rows}};
}

Json Adverts(Store& store, int64_t from, int64_t to) {
    // What each stored advert event means on the page, in the order shown.
    static const std::pair<std::string_view, const char*> KINDS[] = {
        {EventsDef::LOADED_INTERSTITAL, "interstitial ready"},
        {EventsDef::IMPRESSION_INTERSTITIAL, "interstitial shown"},
        {EventsDef::CLICKED_INTERSTITAL, "interstitial clicked"},
        {EventsDef::CLOSED_INTERSTITIAL, "interstitial closed"},
        {EventsDef::LOADED_REWARDED_VIDEO, "rewarded video offered"},
        {EventsDef::IMPRESSION_REWARDED, "rewarded video watched"},
        {EventsDef::CLICKED_REWARDED_VIDEO, "rewarded video clicked"},
        {EventsDef::REWARD_RECEIVED, "reward given"},
        {EventsDef::CLOSED_REWARDED_VIDEO, "rewarded video closed"},
    };
    auto answers = Together(store, {DashboardQuery::TOTALS, DashboardQuery::ADVERTS}, from, to);
    const int64_t sessions = Totals(answers[0]).sessions;
    std::map<std::string, std::pair<int64_t, int64_t>> counts;
    for (const AdvertRow& row : AdvertCounts(answers[1])) counts[row.eventName] = {row.events, row.sessions};
    Json rows = Json::array();
    for (const auto& [event, label] : KINDS) {
        auto [count, withIt] = counts[std::string(event)];
        rows.push_back({{"event", event},
                        {"label", label},
                        {"count", count},
                        {"sessions", withIt},
                        {"perSession", Ratio(count, sessions)}});
    }
    return {{"sessions", sessions}, {"events", rows}};
}

Json Promo(Store& store, int64_t from, int64_t to) {
    std::map<std::string, std::pair<int64_t, int64_t>> counts;  // impressions, clicks
    for (const CrossPromoRow& row :
         CrossPromoCounts(store.Dashboard(DashboardQuery::CROSS_PROMO, from, to))) {
        auto& c = counts[row.campaignId];
        (row.eventName == EventsDef::IMPRESSION_CROSS_PROMO ? c.first : c.second) += row.events;
    }
    std::map<std::string, std::string> names;
    for (const Campaign& c : store.Campaigns()) {
        names[c.campaignId] = c.name;
        counts.try_emplace(c.campaignId);
    }
    Json rows = Json::array();
    for (const auto& [id, c] : counts) {
        auto name = names.find(id);
        rows.push_back({{"campaignId", id},
                        {"name", name == names.end() ? Json(nullptr) : Json(name->second)},
                        {"impressions", c.first},
                        {"clicks", c.second},
                        {"clickThrough", Ratio(c.second, c.first)}});
    }
    return {{"campaigns", rows}};
}

Json Configs(Store& store, int64_t from, int64_t to) {
    Json publications = Json::array(), devices = Json::array(), push = Json::array();
    auto orNull = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
    auto answers = Together(
        store, {DashboardQuery::PUBLICATIONS, DashboardQuery::CONFIG_DEVICES, DashboardQuery::PUSH_PLATFORMS},
        from, to);
    for (const PublicationRow& p : Publications(answers[0]))
        publications.push_back({{"cfgId", p.cfgId},
                                {"bundleId", orNull(p.bundleId)},
                                {"minBuild", orNull(p.minBuild)},
                                {"maxBuild", orNull(p.maxBuild)},
                                {"publishedMs", p.publishedMs}});
    for (const ConfigDevicesRow& d : ConfigDevices(answers[1]))
        devices.push_back({{"cfgId", d.cfgId}, {"devices", d.devices}, {"events", d.events}});
    for (const PushPlatformRow& p : PushPlatforms(answers[2]))
        push.push_back(
            {{"platform", p.platform}, {"registrations", p.registrations}, {"newestMs", p.newestMs}});
    return {{"publications", publications}, {"devicesByConfig", devices}, {"pushByPlatform", push}};
}

// Equal-time comparison, as for the game's token.
bool SameSecret(const std::string& given, const std::string& expected) {
    if (expected.empty()) return false;
    unsigned char diff = given.size() == expected.size() ? 0 : 1;
    for (size_t i = 0; i < given.size(); ++i)
        diff |=
            static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(expected[i % expected.size()]);
    return diff == 0;
}

// A whole decimal number in [0, LATEST_MS], else none.
std::optional<int64_t> Millis(const std::string& text) {
    int64_t value = 0;
    auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || at != text.data() + text.size() || text.empty() || value < 0 ||
        value > LATEST_MS)
        return std::nullopt;
    return value;
}

void Error(HttpResponse& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(Json{{"status", status}, {"message", message}}.dump(), "application/json");
}

}  // namespace

namespace {

using PageAnswer = Json (*)(Store&, int64_t, int64_t, const std::string& difficultyFile);

// The pages, by name.
const std::map<std::string, PageAnswer>& Pages() {
    static const std::map<std::string, PageAnswer> pages = {
        {"overview", [](Store& s, int64_t f, int64_t t, const std::string&) { return Overview(s, f, t); }},
        {"funnel", [](Store& s, int64_t f, int64_t t, const std::string&) { return Funnel(s, f, t); }},
        {"difficulty",
         [](Store& s, int64_t f, int64_t t, const std::string& d) { return Difficulty(s, f, t, d); }},
        {"adverts", [](Store& s, int64_t f, int64_t t, const std::string&) { return Adverts(s, f, t); }},
        {"promo", [](Store& s, int64_t f, int64_t t, const std::string&) { return Promo(s, f, t); }},
        {"configs", [](Store& s, int64_t f, int64_t t, const std::string&) { return Configs(s, f, t); }},
    };
    return pages;
}

// Wrong admin tokens, per client address: after each one the address waits twice as long as after the one
// before (from 250 ms up to a minute) before its next try is even looked at. A right token clears it.
class WrongTokens {
public:
    // Milliseconds the address must still wait (0: it may try).
    int64_t WaitMs(const std::string& address) {
        std::lock_guard lock(mutex_);
        auto it = addresses_.find(address);
        return it == addresses_.end() ? 0 : std::max<int64_t>(0, it->second.untilMs - NowMs());
    }
    void Wrong(const std::string& address) {
        std::lock_guard lock(mutex_);
        const int64_t now = NowMs();
        if (addresses_.size() >= MAX_ADDRESSES && !addresses_.contains(address))
            std::erase_if(addresses_, [&](const auto& a) { return a.second.untilMs + FORGET_MS < now; });
        if (addresses_.size() >= MAX_ADDRESSES) addresses_.erase(addresses_.begin());
        Entry& entry = addresses_[address];
        entry.failures = std::min(entry.failures + 1, 20);
        entry.untilMs = now + std::min<int64_t>(FIRST_WAIT_MS << (entry.failures - 1), LONGEST_WAIT_MS);
        ++refusedSinceLog_;
        // One line now and then, however many tries there are.
        if (now - loggedMs_ >= LOG_EVERY_MS) {
            Log("dashboard: {} wrong admin token(s) in the last {} s, the last from {}", refusedSinceLog_,
                (now - loggedMs_) / 1000, address);
            loggedMs_ = now;
            refusedSinceLog_ = 0;
        }
    }
    void Right(const std::string& address) {
        std::lock_guard lock(mutex_);
        addresses_.erase(address);
    }

private:
    static constexpr int64_t FIRST_WAIT_MS = 250, LONGEST_WAIT_MS = 60000, FORGET_MS = 3600000;
    static constexpr int64_t LOG_EVERY_MS = 10000;
    static constexpr size_t MAX_ADDRESSES = 10000;
    struct Entry {
        int failures = 0;
        int64_t untilMs = 0;
    };
    std::mutex mutex_;
    std::map<std::string, Entry> addresses_;
    int64_t loggedMs_ = 0;
    int64_t refusedSinceLog_ = 0;
};

}  // namespace

Json DashboardAnswer(Store& store, const std::string& page, int64_t fromMs, int64_t toMs,
                     const std::string& difficultyFile) {
    auto it = Pages().find(page);
    if (it == Pages().end()) throw std::out_of_range("no such page");
    Json data = it->second(store, fromMs, toMs, difficultyFile);
    Json answer = {{"page", page}, {"fromMs", fromMs}, {"toMs", toMs}};
    answer.update(data);
    return answer;
}

struct Dashboard::Impl {
    Impl(Store& s, DashboardSettings set) : store(s), settings(std::move(set)) {}
    Store& store;
    DashboardSettings settings;
    std::mutex mutex;
    std::map<std::string, int64_t> sessions;  // cookie value -> expiry
    WrongTokens wrongTokens;

    // The client's address: the peer's, or behind the trusted proxy the address it appended last to
    // X-Forwarded-For (the ones before it are the client's own word).
    std::string ClientAddress(const HttpRequest& req) const {
        if (settings.trustedProxy.empty() || req.remoteAddress != settings.trustedProxy)
            return req.remoteAddress;
        std::string forwarded = req.get_header_value("X-Forwarded-For");
        size_t comma = forwarded.rfind(',');
        std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
        last.erase(0, last.find_first_not_of(' '));
        while (!last.empty() && last.back() == ' ') last.pop_back();
        return last.empty() ? req.remoteAddress : last;
    }

    // The session ids the request's cookies name.
    static std::vector<std::string> SessionIds(const HttpRequest& req) {
        std::vector<std::string> ids;
        std::string cookies = req.get_header_value("Cookie");
        std::string prefix = std::string(COOKIE) + "=";
        for (size_t at = 0; at < cookies.size();) {
            size_t end = cookies.find(';', at);
            if (end == std::string::npos) end = cookies.size();
            std::string part = cookies.substr(at, end - at);
            part.erase(0, part.find_first_not_of(' '));
            if (part.starts_with(prefix)) ids.push_back(part.substr(prefix.size()));
            at = end + 1;
        }
        return ids;
    }

    enum class Access { IN, OUT, WAIT };
    // Signed in by a session cookie, or (scripts) "Authorization: Bearer <token>". A wrong token counts
    // against the client's address; while it waits, no token of its is even compared.
    Access SignedIn(const HttpRequest& req) {
        if (settings.adminToken.empty()) return Access::OUT;
        std::string auth = req.get_header_value("Authorization");
        if (auth.starts_with("Bearer ")) return CheckToken(req, auth.substr(7));
        std::lock_guard lock(mutex);
        for (const std::string& id : SessionIds(req)) {
            auto it = sessions.find(id);
            if (it != sessions.end() && it->second > NowMs()) return Access::IN;
        }
        return Access::OUT;
    }
    Access CheckToken(const HttpRequest& req, const std::string& token) {
        const std::string address = ClientAddress(req);
        if (wrongTokens.WaitMs(address) > 0) return Access::WAIT;
        if (SameSecret(token, settings.adminToken)) {
            wrongTokens.Right(address);
            return Access::IN;
        }
        wrongTokens.Wrong(address);
        return Access::OUT;
    }
    void TooSoon(const HttpRequest& req, HttpResponse& res) {
        int64_t waitMs = wrongTokens.WaitMs(ClientAddress(req));
        res.set_header("Retry-After", std::to_string((waitMs + 999) / 1000));
        Error(res, 429, "too many wrong tokens from this address; wait and try again");
    }
    std::string CookieAttributes() const {
        return std::string("Path=/dashboard; HttpOnly; SameSite=Strict") +
               (settings.secureCookie ? "; Secure" : "");
    }

    std::string NewSession() {
        std::string id = NewUserId() + NewUserId();
        std::lock_guard lock(mutex);
        int64_t now = NowMs();
        std::erase_if(sessions, [&](const auto& s) { return s.second <= now; });
        if (sessions.size() >= MAX_SESSIONS) {
            auto oldest = std::min_element(sessions.begin(), sessions.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
            sessions.erase(oldest);
        }
        sessions[id] = now + SESSION_MS;
        return id;
    }

    static void Headers(HttpResponse& res) {
        res.set_header("Content-Security-Policy",
                       "default-src 'self'; style-src 'self' 'unsafe-inline'; frame-ancestors 'none'");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Cache-Control", "no-store");
        res.set_header("Referrer-Policy", "no-referrer");
    }

    void LoginPage(HttpResponse& res, bool wrong) {
        Headers(res);
        res.status = 401;
        std::string page = DashboardFiles().at("login.html");
        const std::string mark = "<!--message-->";
        if (size_t at = page.find(mark); at != std::string::npos)
            page.replace(at, mark.size(),
                         settings.adminToken.empty()
                             ? "<p class=\"error\">No admin token is set: start the backend with "
                               "--admin-token-file or ZOMBIE_DASHBOARD_TOKEN.</p>"
                         : wrong ? "<p class=\"error\">That token is wrong.</p>"
                                 : "");
        res.set_content(page, "text/html; charset=utf-8");
    }

    // [from, to) from the query: from/to in ms, or days back from now (default 7); a range beyond
    // MAX_RANGE_MS or out of order answers 400.
    bool Range(const HttpRequest& req, HttpResponse& res, int64_t& from, int64_t& to) {
        bool hasFrom = req.has_param("from"), hasTo = req.has_param("to"), hasDays = req.has_param("days");
        if (hasFrom || hasTo) {
            if (!hasFrom || !hasTo || hasDays) {
                Error(res, 400, "give both from and to (ms since 1970), or days");
                return false;
            }
            auto f = Millis(req.get_param_value("from")), t = Millis(req.get_param_value("to"));
            if (!f || !t) {
                Error(res, 400, "from and to must be whole milliseconds since 1970");
                return false;
            }
            from = *f;
            to = *t;
        } else {
            int64_t days = 7;
            if (hasDays) {
                auto d = Millis(req.get_param_value("days"));
                if (!d || *d < 1 || *d > MAX_RANGE_MS / DAY_MS) {
                    Error(res, 400, fmt::format("days must be 1 to {}", MAX_RANGE_MS / DAY_MS));
                    return false;
                }
                days = *d;
            }
            // Up to the end of the current hour, so the newest hour shows whole.
            to = (NowMs() / HOUR_MS + 1) * HOUR_MS;
            from = to - days * DAY_MS;
        }
        if (to <= from) {
            Error(res, 400, "to must be after from");
            return false;
        }
        if (to - from > MAX_RANGE_MS) {
            Error(res, 400, fmt::format("the range is longer than {} days", MAX_RANGE_MS / DAY_MS));
            return false;
        }
        return true;
    }
};

Dashboard::Dashboard(Store& store, DashboardSettings settings)
    : impl_(std::make_unique<Impl>(store, std::move(settings))) {}

Dashboard::~Dashboard() = default;

void Dashboard::Routes(Router& http) {
    Impl& d = *impl_;
    static const char* const PAGES = R"(/dashboard(/(overview|funnel|difficulty|adverts|promo|configs))?/?)";
    http.Get(PAGES, [&d](const HttpRequest& req, HttpResponse& res) {
        auto access = d.SignedIn(req);
        if (access == Impl::Access::WAIT) return d.TooSoon(req, res);
        if (access != Impl::Access::IN) return d.LoginPage(res, false);
        Impl::Headers(res);
        res.set_content(DashboardFiles().at("page.html"), "text/html; charset=utf-8");
    });
    http.Post("/dashboard/login", [&d](const HttpRequest& req, HttpResponse& res) {
        auto form = ParseQuery(req.body);
        auto token = form.find("token");
        if (token == form.end()) return d.LoginPage(res, false);
        auto access = d.CheckToken(req, token->second);
        if (access == Impl::Access::WAIT) return d.TooSoon(req, res);
        if (access != Impl::Access::IN) return d.LoginPage(res, true);
        Impl::Headers(res);
        res.set_header("Set-Cookie", fmt::format("{}={}; {}; Max-Age={}", COOKIE, d.NewSession(),
                                                 d.CookieAttributes(), SESSION_MS / 1000));
        res.set_redirect("/dashboard", 303);
    });
    // Signing out ends the session here too: a copy of the cookie is worth nothing afterwards.
    http.Post("/dashboard/logout", [&d](const HttpRequest& req, HttpResponse& res) {
        {
            std::lock_guard lock(d.mutex);
            for (const std::string& id : Impl::SessionIds(req)) d.sessions.erase(id);
        }
        Impl::Headers(res);
        res.set_header("Set-Cookie", fmt::format("{}=; {}; Max-Age=0", COOKIE, d.CookieAttributes()));
        res.set_redirect("/dashboard", 303);
    });
    http.Get(R"(/dashboard/static/(dashboard\.js|dashboard\.css|chart\.js))", [&d](const HttpRequest& req,
                                                                                   HttpResponse& res) {
        Impl::Headers(res);
        std::string name = req.matches[1];
        if (name == "chart.js") {
            try {
                res.set_content(ReadWholeFile(d.settings.chartJs), "text/javascript");
            } catch (const std::exception& e) {
                Log("dashboard: {} (install libjs-chart.js)", e.what());
                Error(res, 404, "the chart library is not installed");
            }
            return;
        }
        res.set_content(DashboardFiles().at(name), name.ends_with(".js") ? "text/javascript" : "text/css");
    });
    http.Get(R"(/dashboard/api/([a-z]+))", [&d](const HttpRequest& req, HttpResponse& res) {
        Impl::Headers(res);
        auto access = d.SignedIn(req);
        if (access == Impl::Access::WAIT) return d.TooSoon(req, res);
        if (access != Impl::Access::IN) return Error(res, 401, "sign in to the dashboard first");
        const std::string page = req.matches[1];
        if (!Pages().contains(page)) return Error(res, 404, "no such dashboard page");
        int64_t from = 0, to = 0;
        if (!d.Range(req, res, from, to)) return;
        try {
            res.set_content(DashboardAnswer(d.store, page, from, to, d.settings.difficultyFile).dump(),
                            "application/json");
        } catch (const std::exception& e) {
            Log("dashboard/api/{} failed: {}", page, e.what());
            Error(res, 500, "the store failed; try again later");
        }
    });
}

std::string ReadDashboardToken(const std::optional<std::string>& tokenFile) {
    std::string token;
    if (tokenFile) {
        std::string text = ReadWholeFile(*tokenFile);
        token = text.substr(0, text.find('\n'));
    } else if (const char* env = std::getenv("ZOMBIE_DASHBOARD_TOKEN"); env) {
        token = env;
    }
    while (!token.empty() && (token.back() == '\r' || token.back() == ' ' || token.back() == '\t'))
        token.pop_back();
    if (tokenFile && token.empty()) throw std::runtime_error("the admin token file holds no token");
    return token;
}

}  // namespace backend
