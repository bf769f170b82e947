#pragma once
// Storage of the backend: one small interface, two implementations (SQLite for one machine, PostgreSQL when
// several backend processes share one database). Every operation is safe to call from many threads at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace backend {

// A store that cannot be opened or that fails an operation.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a device tells about itself when it asks for its user id.
struct Device {
    std::string developerDeviceId;
    std::string advertisingId;
    std::string bundleId;
    std::string platform;
    std::string country;
    std::string device;
    std::string osVersion;
};

struct User {
    std::string nbUid;
    Device device;
    int64_t createdMs = 0;
};

// A published configuration: which requests it applies to, and its file.
struct Publication {
    std::string cfgId;
    std::optional<std::string> bundleId;  // none: every bundle
    std::optional<int64_t> minBuild;      // none: no lower bound
    std::optional<int64_t> maxBuild;      // none: no upper bound
    std::string body;                     // the configuration's JSON text
};

// One event of a delivery, as the app sent it.
struct Event {
    std::string eventName;
    std::optional<std::string> value;
    int64_t timeInMs = 0;
    std::string id;
    std::string cfgId;
    std::string appVersion;
};

// A delivery as stored: its batch id and how many of its events were new. The others were stored before (a
// resent delivery, or the same event in another batch) and count once.
struct StoredBatch {
    int64_t batch = 0;
    size_t stored = 0;
    size_t duplicates = 0;
};

// What makes an event itself: the delivery's user id with the event's session id, time, name and value (none
// and "" alike: the app writes none as ""). The stores keep one row per key, so resending is harmless. The
// first 128 bits of a SHA-256 of the length-prefixed fields, as 32 hex digits: small and of one size in any
// index. The stores index it after the event's time, so inserts land near the index's end, as events come in
// roughly in time order.
std::string EventKey(const std::string& nbUid, const Event& event);

struct StoredEvent {
    std::string nbUid;
    Event event;
    int64_t batch = 0;
};

// One cross-promotion campaign; its image (PNG bytes, possibly none) is served by the backend itself.
struct Campaign {
    std::string campaignId;
    std::string name;
    std::string clickedLink;
    std::string impressionLink;
    std::string bundleId;
    std::string appId;
    std::string resolution;
    bool hasImage = false;
};

// What a device did with a campaign: its tile shown (impression) or tapped (click).
enum class PromoAction { Impression, Click };

// A campaign's impressions and clicks from one device.
struct PromoCount {
    std::string campaignId;
    std::string nbUid;
    int64_t impressions = 0;
    int64_t clicks = 0;
};

struct PushRegistration {
    std::string token;
    std::string platform;
    std::string nbUid;
    std::string bundleId;
    std::string country;
    int64_t updatedMs = 0;
};

// The dashboard's aggregates, each one read-only SQL query (each store's own text, see DashboardSql.cpp)
// over the events whose time_in_ms lies in [fromMs, toMs).
enum class DashboardQuery {
    HOURS,           // hour, events, devices, sessions
    TOTALS,          // events, devices, sessions
    LEVEL_COUNTS,    // event name, level, events, devices (level attempts and completions)
    FIRST_WIN,       // level, median attempts up to a device's first completion
    LAST_LEVELS,     // level, devices whose last attempt it is
    ADVERTS,         // event name, events, sessions
    CROSS_PROMO,     // campaign id, event name, events
    CONFIG_DEVICES,  // cfgId, devices, events
    PUBLICATIONS,    // cfgId, bundle, min build, max build, published ms (newest first, any time)
    PUSH_PLATFORMS,  // platform, registrations, newest update ms (any time); the last one (stores list them up to it)
};
using DashboardRow = std::vector<std::optional<std::string>>;

class Store {
public:
    virtual ~Store() = default;

    // The user id of the device: issued on its first request and the same ever after.
    virtual std::string UserFor(const Device& device) = 0;
    virtual std::vector<User> Users() = 0;

    // Publishes a configuration as the newest. A cfgId names one file for ever (the app downloads an address
    // once), so publishing a known cfgId with a different body is refused with StoreError.
    virtual void Publish(const Publication& publication) = 0;
    // The newest publication that applies to the bundle and build, or none.
    virtual std::optional<Publication> ConfigFor(const std::string& bundleId, int64_t build) = 0;
    // The file of a published configuration, or none.
    virtual std::optional<std::string> ConfigBody(const std::string& cfgId) = 0;

    virtual void SetNewestBuild(int64_t build) = 0;
    virtual std::optional<int64_t> NewestBuild() = 0;

    // Stores a delivery's new events whole or not at all (one transaction); events whose key is stored already
    // are left out and counted as duplicates.
    virtual StoredBatch StoreBatch(const std::string& nbUid, const std::vector<Event>& events) = 0;
    // Every stored event, in the order stored.
    virtual std::vector<StoredEvent> Events() = 0;
    virtual int64_t CountEvents() = 0;

    // Adds a campaign (a known campaignId is refused with StoreError); `image` empty: no image.
    virtual void AddCampaign(const Campaign& campaign, const std::string& image) = 0;
    virtual std::vector<Campaign> Campaigns() = 0;
    virtual std::optional<std::string> CampaignImage(const std::string& campaignId) = 0;

    // Counts one impression or click of a campaign by a device.
    virtual void CountPromo(const std::string& campaignId, const std::string& nbUid, PromoAction action) = 0;
    // Every campaign and device with its counts, by campaign then device.
    virtual std::vector<PromoCount> PromoCounts() = 0;

    // Registers a push token (again: the newest owner and details win).
    virtual void RegisterPush(const PushRegistration& registration) = 0;
    virtual std::vector<PushRegistration> PushRegistrations() = 0;

    // One dashboard aggregate, every column as text (none: NULL). Runs beside the writes: on SQLite on a
    // reading connection of its own, so ingestion never waits for it.
    virtual std::vector<DashboardRow> Dashboard(DashboardQuery query, int64_t fromMs, int64_t toMs) = 0;
};

// The SQL text of a dashboard aggregate; $1 and $2 are the range. `postgres` picks the byte-order collation
// the name prefixes need there (SQLite compares bytes already). The stores answer from their summaries;
// `fromEvents` gives the same aggregate counted from the events themselves.
std::string DashboardSql(DashboardQuery query, bool postgres, bool fromEvents = false);
// SQLite: the aggregate as texts whose rows, put together, are its rows; run side by side.
std::vector<std::string> DashboardSqlParts(DashboardQuery query);
// Indexes the aggregates need, created with the tables.
const char* DashboardIndexes(bool postgres);
// SQLite: the hourly summaries the aggregates read; DashboardGroupSummaries brings them up to date with the
// events a transaction stored after seq ?1 (one statement after another, inside that transaction);
// DashboardBackfill makes them anew from the stored events.
const char* DashboardSummaries();
const char* DashboardGroupSummaries();
const char* DashboardBackfill();
// The version of SQLite's summaries' layout, which DashboardBackfill writes as the setting 'dashboard_summaries'.
const char* DashboardSummariesVersion();
// PostgreSQL's summaries in SQLite's layout, kept by a trigger: the tables, trigger function and trigger
// (idempotent); the script that drops and makes them anew
// from the stored events, trigger included (inside one transaction); the version of their layout it writes as
// the setting 'dashboard_summaries'.
const char* PostgresDashboardSummaries();
const char* PostgresDashboardBackfill();
const char* PostgresDashboardSummariesVersion();

// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is a SQLite file path.
std::unique_ptr<Store> OpenStore(const std::string& location);
// `beforeEachEvent` runs inside the write transaction before each event is inserted: tests throw from it to
// see a delivery fail half way; the server passes none.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path,
                                       std::function<void(const Event&)> beforeEachEvent = {});
std::unique_ptr<Store> OpenPostgresStore(const std::string& uri);
bool IsPostgresUri(const std::string& location);
// $XDG_DATA_HOME/zombie-party/backend.sqlite (or ~/.local/share/...); its folder is created.
std::string DefaultStorePath();
// Milliseconds since 1970 (UTC), the stores' time stamps.
int64_t NowMs();
// A fresh user id: 32 lower-case hex digits from the system's random source.
std::string NewUserId();

}  // namespace backend
