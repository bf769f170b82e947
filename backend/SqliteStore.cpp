// The embedded store: one SQLite file in WAL mode. One connection serves the whole process behind a mutex;
// writes are short transactions, so threads queue for microseconds. Other processes (the admin commands while
// the server runs) wait for the file's lock up to the busy time-out.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "backend/Store.h"

namespace backend {
namespace {

// How long a statement waits for another process's lock on the file: well below the app's 5 s time-out, so
// the answer (a refusal the app retries later) reaches it before it gives up.
constexpr int BUSY_TIMEOUT_MS = 2000;
// How long a delivery may wait in the queue of the group commit before it is refused without being tried:
// with the file locked elsewhere, each group waits BUSY_TIMEOUT_MS, and the queue must not add up those waits.
constexpr auto QUEUE_BUDGET = std::chrono::milliseconds(1500);

const char* const SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS users (
  nb_uid TEXT PRIMARY KEY,
  developer_device_id TEXT NOT NULL UNIQUE,
  advertising_id TEXT NOT NULL, bundle_id TEXT NOT NULL, platform TEXT NOT NULL, country TEXT NOT NULL,
  device TEXT NOT NULL, os_version TEXT NOT NULL,
  created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS configs (cfg_id TEXT PRIMARY KEY, body TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS publications (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  cfg_id TEXT NOT NULL REFERENCES configs(cfg_id),
  bundle_id TEXT, min_build INTEGER, max_build INTEGER,
  published_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS batches (
  id INTEGER PRIMARY KEY AUTOINCREMENT, nb_uid TEXT NOT NULL, received_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS events (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  batch INTEGER NOT NULL REFERENCES batches(id),
  nb_uid TEXT NOT NULL,
  event_name TEXT NOT NULL CHECK (length(event_name) > 0),
  value TEXT, time_in_ms INTEGER NOT NULL, session_id TEXT NOT NULL, cfg_id TEXT NOT NULL,
  app_version TEXT NOT NULL, event_key TEXT);
CREATE TABLE IF NOT EXISTS campaigns (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  campaign_id TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL, clicked_link TEXT NOT NULL, impression_link TEXT NOT NULL, bundle_id TEXT NOT NULL,
  app_id TEXT NOT NULL, resolution TEXT NOT NULL,
  image BLOB);
CREATE TABLE IF NOT EXISTS promo_counts (
  campaign_id TEXT NOT NULL, nb_uid TEXT NOT NULL, impressions INTEGER NOT NULL, clicks INTEGER NOT NULL,
  PRIMARY KEY (campaign_id, nb_uid));
CREATE TABLE IF NOT EXISTS push_registrations (
  token TEXT PRIMARY KEY, platform TEXT NOT NULL, nb_uid TEXT NOT NULL, bundle_id TEXT NOT NULL,
  country TEXT NOT NULL, updated_ms INTEGER NOT NULL);
)sql";

// A borrowed prepared statement for the length of one use. The handle belongs to a cache
// (statements_ or a Reader's map) and outlives this object; the destructor just readies it for the
// next user. Two live Statements on one handle would disturb each other's bindings and rows, so
// let one go before asking for the same text again.
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() {
        // Reset ends the read or write the statement had open and lets it be bound again; its
        // return code merely repeats an error that Step() has already thrown. Clearing the
        // bindings matters as well: a parameter the next user leaves unbound must be NULL, not the
        // last user's value.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

    // Indexes of parameters start at 1, those of result columns at 0. SQLITE_TRANSIENT has SQLite
    // copy the bytes at once, so a temporary such as the result of NewUserId() may be gone by the
    // time the statement runs.
    Statement& Bind(int index, const std::string& text) {
        Check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int index, int64_t number) {
        Check(sqlite3_bind_int64(statement_, index, number));
        return *this;
    }
    // Has a name of its own because text and bytes both come as std::string; bound through Bind()
    // the value would be stored as TEXT.
    Statement& BindBlob(int index, const std::string& bytes) {
        Check(sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    // An empty optional becomes SQL NULL, which the publication queries read as "no limit"; a
    // filled one goes to the overload for its type.
    template <class T>
    Statement& Bind(int index, const std::optional<T>& value) {
        if (value) return Bind(index, *value);
        Check(sqlite3_bind_null(statement_, index));
        return *this;
    }

    // True while a row is there.
    bool Step() {
        // A lock still held by another process after the busy time-out arrives here as an error
        // code too, and leaves as a StoreError.
        int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(fmt::format("sqlite: {}", sqlite3_errmsg(db_)));
    }
    // For statements whose rows do not matter: steps until SQLite reports the end, which is also
    // when a write outside a transaction is committed.
    void Run() {
        while (Step()) {
        }
    }

    // Ask this before Text() or Int(): after SQLite has converted a column, its reported type is
    // no longer defined. OptText and OptInt keep that order.
    bool IsNull(int column) { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    std::string Text(int column) {
        // The pointer has to be fetched before the length, since fetching may convert the value to
        // text and so change its byte count. NULL comes back as an empty string; use OptText where
        // the two must differ.
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return text ? std::string(text, sqlite3_column_bytes(statement_, column)) : std::string();
    }
    std::string Blob(int column) {
        // SQLite answers a null pointer for a blob of length zero as well as for NULL, so both
        // become an empty string.
        auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        return bytes ? std::string(bytes, sqlite3_column_bytes(statement_, column)) : std::string();
    }
    int64_t Int(int column) { return sqlite3_column_int64(statement_, column); }
    std::optional<std::string> OptText(int column) {
        return IsNull(column) ? std::nullopt : std::optional(Text(column));
    }
    std::optional<int64_t> OptInt(int column) {
        return IsNull(column) ? std::nullopt : std::optional(Int(column));
    }

private:
    // Has to run right after the failing call: sqlite3_errmsg tells of the connection's latest
    // call, and another one in between would replace the message.
    void Check(int rc) {
        if (rc != SQLITE_OK) throw StoreError(fmt::format("sqlite: {}", sqlite3_errmsg(db_)));
    }
    sqlite3* db_;
    sqlite3_stmt* statement_;
};

class SqliteStore final : public Store {
public:
    SqliteStore(const std::string& path, std::function<void(const Event&)> beforeEachEvent)
        : beforeEachEvent_(std::move(beforeEachEvent)) {
        int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            throw StoreError(fmt::format("cannot open {}: {}", path, message));
        }
        sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
        // The one writer's many small allocations per statement from slots of its own rather than malloc.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 1200, 4000);
        try {
            // WAL: readers never block the writer. synchronous=NORMAL keeps every committed batch across a crash
            // of the process; a power cut may lose the last moments of commits (see the README).
            Exec(
                "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; "
                "PRAGMA journal_size_limit=67108864; PRAGMA cache_size=-131072; PRAGMA temp_store=MEMORY;");
            Exec("BEGIN IMMEDIATE");
            Exec(SCHEMA);
            KeyEvents();
            Exec(DashboardIndexes(false));
            Exec(DashboardSummaries());
            // The version of the summaries' layout; another one (or none) has them made anew.
            bool current = false;
            {
                auto version = Prepare("SELECT value FROM settings WHERE name = 'dashboard_summaries'");
                current = version.Step() && version.Text(0) == DashboardSummariesVersion();
            }
            if (!current) Exec(DashboardBackfill());
            Exec("COMMIT");
            // Checkpoints (copying the log into the file, with its fsync) run on a thread of their own: done
            // by a commit, they would stall every request queued behind it.
            Exec("PRAGMA wal_autocheckpoint=0");
            if (sqlite3_open_v2(path.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                nullptr) != SQLITE_OK)
                throw StoreError(fmt::format("cannot open {} for checkpoints", path));
            sqlite3_busy_timeout(checkpointDb_, BUSY_TIMEOUT_MS);
            // A connection finds the log only when it first reads; until then its checkpoints copy nothing
            // (and the log grows without end).
            if (sqlite3_exec(checkpointDb_, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr,
                             nullptr) != SQLITE_OK)
                throw StoreError(fmt::format("cannot read {} for checkpoints", path));
            for (Reader& reader : readers_) {
                if (sqlite3_open_v2(path.c_str(), &reader.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                    nullptr) != SQLITE_OK)
                    throw StoreError(fmt::format("cannot open {} for reading", path));
                sqlite3_busy_timeout(reader.db, BUSY_TIMEOUT_MS);
                // The aggregates sort and count in temporary trees: keep those and the pages read in memory.
                sqlite3_exec(reader.db,
                             "PRAGMA temp_store=MEMORY; PRAGMA cache_size=-65536; PRAGMA mmap_size=0",
                             nullptr, nullptr, nullptr);
                idleReaders_.push_back(&reader);
            }
        } catch (...) {
            for (Reader& reader : readers_) sqlite3_close(reader.db);
            sqlite3_close(checkpointDb_);
            sqlite3_close(db_);
            throw;
        }
        checkpointer_ = std::thread([this] { Checkpoints(); });
    }
    ~SqliteStore() override {
        {
            std::lock_guard lock(checkpointMutex_);
            stopping_ = true;
        }
        checkpointWake_.notify_one();
        checkpointer_.join();
        sqlite3_close(checkpointDb_);
        for (Reader& reader : readers_) {
            for (auto& [query, statement] : reader.statements) sqlite3_finalize(statement);
            sqlite3_close(reader.db);
        }
        for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
        for (sqlite3_stmt* statement : groupSummaries_) sqlite3_finalize(statement);
        // The last connection to close checkpoints the whole log into the file.
        sqlite3_close(db_);
    }

    // Answers the same id for a device however often it asks. The insert does nothing when the
    // device is known, so the select finds either the new row or the old one; a known device keeps
    // its first id and the details stored with it, and the fresh id is dropped.
    std::string UserFor(const Device& d) override {
        std::lock_guard lock(mutex_);
        Transaction transaction(*this);
        Prepare(
            "INSERT INTO users (nb_uid, developer_device_id, advertising_id, bundle_id, platform, country, "
            "device, "
            "os_version, created_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
            "ON CONFLICT (developer_device_id) DO NOTHING")
            .Bind(1, NewUserId())
            .Bind(2, d.developerDeviceId)
            .Bind(3, d.advertisingId)
            .Bind(4, d.bundleId)
            .Bind(5, d.platform)
            .Bind(6, d.country)
            .Bind(7, d.device)
            .Bind(8, d.osVersion)
            .Bind(9, NowMs())
            .Run();
        std::string nbUid;
        {
            // The inner block resets the select before the commit; left standing on its row, it
            // would keep a read snapshot open beyond it.
            auto select = Prepare("SELECT nb_uid FROM users WHERE developer_device_id = ?1");
            select.Bind(1, d.developerDeviceId);
            if (!select.Step()) throw StoreError("user row missing after insert");
            nbUid = select.Text(0);
        }
        transaction.Commit();
        return nbUid;
    }

    // Users created in the same millisecond are ordered by id, so that the list comes out the same
    // each time.
    std::vector<User> Users() override {
        std::lock_guard lock(mutex_);
        auto select = Prepare(
            "SELECT nb_uid, developer_device_id, advertising_id, bundle_id, platform, country, device, "
            "os_version, "
            "created_ms FROM users ORDER BY created_ms, nb_uid");
        std::vector<User> users;
        while (select.Step()) {
            users.push_back({select.Text(0),
                             {select.Text(1), select.Text(2), select.Text(3), select.Text(4), select.Text(5),
                              select.Text(6), select.Text(7)},
                             select.Int(8)});
        }
        return users;
    }

    // A cfgId stands for one body for good, while it may be published many times. Publishing "a"
    // for builds 1 to 5 and then, with the same body, for builds 6 to 9 leaves one configs row and
    // two publications rows. With another body the throw leaves through Transaction, which rolls
    // back.
    void Publish(const Publication& p) override {
        std::lock_guard lock(mutex_);
        Transaction transaction(*this);
        Prepare("INSERT INTO configs (cfg_id, body) VALUES (?1, ?2) ON CONFLICT (cfg_id) DO NOTHING")
            .Bind(1, p.cfgId)
            .Bind(2, p.body)
            .Run();
        {
            // After the insert the row holds either this body or the one that was there first, so
            // a single comparison covers both cases.
            auto known = Prepare("SELECT body FROM configs WHERE cfg_id = ?1");
            known.Bind(1, p.cfgId);
            if (known.Step() && known.Text(0) != p.body)
                throw StoreError(
                    fmt::format("configuration {} is already published with another content; "
                                "give the new one its own cfgId",
                                p.cfgId));
        }
        // An absent bundle or build limit is stored as NULL, which ConfigFor takes as matching
        // everything.
        Prepare(
            "INSERT INTO publications (cfg_id, bundle_id, min_build, max_build, published_ms) "
            "VALUES (?1, ?2, ?3, ?4, ?5)")
            .Bind(1, p.cfgId)
            .Bind(2, p.bundleId)
            .Bind(3, p.minBuild)
            .Bind(4, p.maxBuild)
            .Bind(5, NowMs())
            .Run();
        transaction.Commit();
    }

    std::optional<Publication> ConfigFor(const std::string& bundleId, int64_t build) override {
        std::lock_guard lock(mutex_);
        // The newest matching publication wins, not the narrowest one. Both limits are inclusive:
        // with seq 1 unlimited and seq 2 for builds 10 to 20, build 20 gets seq 2 and build 21
        // falls back to seq 1. No match gives nullopt.
        auto select = Prepare(
            "SELECT p.cfg_id, p.bundle_id, p.min_build, p.max_build, c.body FROM publications p "
            "JOIN configs c ON c.cfg_id = p.cfg_id "
            "WHERE (p.bundle_id IS NULL OR p.bundle_id = ?1) AND (p.min_build IS NULL OR p.min_build <= ?2) "
            "AND (p.max_build IS NULL OR p.max_build >= ?2) ORDER BY p.seq DESC LIMIT 1");
        select.Bind(1, bundleId).Bind(2, build);
        if (!select.Step()) return std::nullopt;
        return Publication{select.Text(0), select.OptText(1), select.OptInt(2), select.OptInt(3),
                           select.Text(4)};
    }

    // Looks the body up by id alone, whatever bundle or builds it was published for.
    std::optional<std::string> ConfigBody(const std::string& cfgId) override {
        std::lock_guard lock(mutex_);
        auto select = Prepare("SELECT body FROM configs WHERE cfg_id = ?1");
        select.Bind(1, cfgId);
        if (!select.Step()) return std::nullopt;
        return select.Text(0);
    }

    // A single statement commits by itself, so no Transaction is needed. The number is kept as
    // decimal text because the settings table holds text values; NewestBuild() turns it back.
    void SetNewestBuild(int64_t build) override {
        std::lock_guard lock(mutex_);
        Prepare(
            "INSERT INTO settings (name, value) VALUES ('newest_build', ?1) "
            "ON CONFLICT (name) DO UPDATE SET value = excluded.value")
            .Bind(1, std::to_string(build))
            .Run();
    }

    std::optional<int64_t> NewestBuild() override {
        std::lock_guard lock(mutex_);
        auto select = Prepare("SELECT value FROM settings WHERE name = 'newest_build'");
        if (!select.Step()) return std::nullopt;
        return std::stoll(select.Text(0));
    }

    // Deliveries arriving together share one transaction (each batch still whole or not at all): a commit
    // writes each page it touched to the log once, and the summaries' pages are the same for every batch of the
    // moment, so the log grows by far less per event. The first waiting delivery commits what is queued by then
    // (up to MAX_GROUP); the others wait for it, each woken alone when its group is done or when it is first in
    // the queue as the store falls free.
    StoredBatch StoreBatch(const std::string& nbUid, const std::vector<Event>& events) override {
        auto mine = std::make_shared<PendingBatch>(nbUid, events, std::chrono::steady_clock::now());
        std::unique_lock queue(queueMutex_);
        queue_.push_back(mine);
        while (!mine->done) {
            if (committing_) {
                mine->wake.wait(queue);
                continue;
            }
            size_t take = std::min(queue_.size(), MAX_GROUP);
            std::vector<std::shared_ptr<PendingBatch>> group(
                queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
            GroupRelease release(*this, queue, group);
            queue.unlock();
            CommitGroup(group);
        }
        if (mine->error) std::rethrow_exception(mine->error);
        return mine->result;
    }

    // Builds the whole list in memory in the order of storing, with mutex_ held throughout, so
    // writers wait until it is done.
    std::vector<StoredEvent> Events() override {
        std::lock_guard lock(mutex_);
        auto select = Prepare(
            "SELECT nb_uid, event_name, value, time_in_ms, session_id, cfg_id, app_version, batch FROM "
            "events "
            "ORDER BY seq");
        std::vector<StoredEvent> events;
        while (select.Step()) {
            events.push_back({select.Text(0),
                              {select.Text(1), select.OptText(2), select.Int(3), select.Text(4),
                               select.Text(5), select.Text(6)},
                              select.Int(7)});
        }
        return events;
    }

    int64_t CountEvents() override {
        std::lock_guard lock(mutex_);
        auto select = Prepare("SELECT count(*) FROM events");
        // count(*) yields one row even for an empty table, so the answer of Step() needs no look.
        select.Step();
        return select.Int(0);
    }

    void AddCampaign(const Campaign& c, const std::string& image) override {
        std::lock_guard lock(mutex_);
        Transaction transaction(*this);
        {
            // Asked first to give a message that names the campaign instead of SQLite's text about
            // a UNIQUE constraint. The transaction already holds the write lock, so another
            // process cannot add the same id between this question and the insert.
            auto known = Prepare("SELECT 1 FROM campaigns WHERE campaign_id = ?1");
            known.Bind(1, c.campaignId);
            if (known.Step()) throw StoreError(fmt::format("campaign {} exists already", c.campaignId));
        }
        auto insert = Prepare(
            "INSERT INTO campaigns (campaign_id, name, clicked_link, impression_link, bundle_id, app_id, "
            "resolution, "
            "image) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        insert.Bind(1, c.campaignId)
            .Bind(2, c.name)
            .Bind(3, c.clickedLink)
            .Bind(4, c.impressionLink)
            .Bind(5, c.bundleId)
            .Bind(6, c.appId)
            .Bind(7, c.resolution);
        // Without an image, parameter 8 stays unbound and is stored as NULL, which is what
        // Campaigns() and CampaignImage() test for. This rests on ~Statement having cleared the
        // previous campaign's image.
        if (!image.empty()) insert.BindBlob(8, image);
        insert.Run();
        transaction.Commit();
    }

    std::vector<Campaign> Campaigns() override {
        std::lock_guard lock(mutex_);
        // Asks whether there is an image instead of reading it, so listing campaigns does not copy
        // the pictures.
        auto select = Prepare(
            "SELECT campaign_id, name, clicked_link, impression_link, bundle_id, app_id, resolution, "
            "image IS NOT NULL FROM campaigns ORDER BY seq");
        std::vector<Campaign> campaigns;
        while (select.Step()) {
            campaigns.push_back({select.Text(0), select.Text(1), select.Text(2), select.Text(3),
                                 select.Text(4), select.Text(5), select.Text(6), select.Int(7) != 0});
        }
        return campaigns;
    }

    // Answers nullopt both for an unknown campaign and for one stored without an image.
    std::optional<std::string> CampaignImage(const std::string& campaignId) override {
        std::lock_guard lock(mutex_);
        auto select = Prepare("SELECT image FROM campaigns WHERE campaign_id = ?1 AND image IS NOT NULL");
        select.Bind(1, campaignId);
        if (!select.Step()) return std::nullopt;
        return select.Blob(0);
    }

    // Adds one to a single counter per call. An impression inserts (1, 0); a click by the same
    // user on the same campaign then adds (0, 1), giving (1, 1). An action other than Click counts
    // as an impression. The sum is made inside SQLite, so nothing is read first and no count gets
    // lost between processes.
    void CountPromo(const std::string& campaignId, const std::string& nbUid, PromoAction action) override {
        std::lock_guard lock(mutex_);
        const int64_t click = action == PromoAction::Click ? 1 : 0;
        Prepare(
            "INSERT INTO promo_counts (campaign_id, nb_uid, impressions, clicks) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT (campaign_id, nb_uid) DO UPDATE SET impressions = impressions + "
            "excluded.impressions, "
            "clicks = clicks + excluded.clicks")
            .Bind(1, campaignId)
            .Bind(2, nbUid)
            .Bind(3, 1 - click)
            .Bind(4, click)
            .Run();
    }

    std::vector<PromoCount> PromoCounts() override {
        std::lock_guard lock(mutex_);
        auto select = Prepare(
            "SELECT campaign_id, nb_uid, impressions, clicks FROM promo_counts ORDER BY campaign_id, nb_uid");
        std::vector<PromoCount> counts;
        while (select.Step())
            counts.push_back({select.Text(0), select.Text(1), select.Int(2), select.Int(3)});
        return counts;
    }

    // The token is the key: registering it again replaces the user, bundle, country and time, so a
    // token that moves to another user is no longer listed under the first.
    void RegisterPush(const PushRegistration& r) override {
        std::lock_guard lock(mutex_);
        Prepare(
            "INSERT INTO push_registrations (token, platform, nb_uid, bundle_id, country, updated_ms) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (token) DO UPDATE SET platform = excluded.platform, "
            "nb_uid = excluded.nb_uid, bundle_id = excluded.bundle_id, country = excluded.country, "
            "updated_ms = excluded.updated_ms")
            .Bind(1, r.token)
            .Bind(2, r.platform)
            .Bind(3, r.nbUid)
            .Bind(4, r.bundleId)
            .Bind(5, r.country)
            .Bind(6, NowMs())
            .Run();
    }

    std::vector<PushRegistration> PushRegistrations() override {
        std::lock_guard lock(mutex_);
        auto select = Prepare(
            "SELECT token, platform, nb_uid, bundle_id, country, updated_ms FROM push_registrations "
            "ORDER BY updated_ms, token");
        std::vector<PushRegistration> registrations;
        while (select.Step()) {
            registrations.push_back({select.Text(0), select.Text(1), select.Text(2), select.Text(3),
                                     select.Text(4), select.Int(5)});
        }
        return registrations;
    }

    // Runs the parts of a query side by side, part 0 on the calling thread and the rest on threads
    // of their own, and joins their rows in the order of the parts, whichever finishes first. A
    // query of one part starts no thread. mutex_ is not taken, so writers go on meanwhile.
    std::vector<DashboardRow> Dashboard(DashboardQuery query, int64_t fromMs, int64_t toMs) override {
        const auto& parts = Parts(query);
        std::vector<std::future<std::vector<DashboardRow>>> others;
        for (size_t part = 1; part < parts.size(); ++part)
            others.push_back(std::async(std::launch::async, [this, query, part, fromMs, toMs] {
                return DashboardPart(query, part, fromMs, toMs);
            }));
        auto rows = DashboardPart(query, 0, fromMs, toMs);
        for (auto& other : others) {
            // Throws here what the part threw. The futures come from std::async, so destroying
            // those left over waits for their threads; none is still using this store when the
            // exception leaves.
            auto more = other.get();
            rows.insert(rows.end(), std::make_move_iterator(more.begin()),
                        std::make_move_iterator(more.end()));
        }
        return rows;
    }

private:
    // Shared by its owner and the committer, who may still wake it after the owner has gone.
    struct PendingBatch {
        PendingBatch(const std::string& nbUid, const std::vector<Event>& events,
                     std::chrono::steady_clock::time_point queued)
            : nbUid(nbUid), events(events), queued(queued) {
            // Hashed here, beside the other deliveries, not in the one writer's turn.
            keys.reserve(events.size());
            for (const Event& e : events) keys.push_back(EventKey(nbUid, e));
        }
        const std::string& nbUid;
        const std::vector<Event>& events;
        std::vector<std::string> keys;
        std::chrono::steady_clock::time_point queued;
        StoredBatch result;
        std::exception_ptr error;
        bool committed = false;  // written by the committer, read by the owner once done
        bool done = false;       // under queueMutex_
        std::condition_variable wake;
    };
    // Larger groups write fewer pages per event; beyond 256 deliveries (half the HTTP layer's default handler
    // threads) a group gained nothing measurable.
    static constexpr size_t MAX_GROUP = 256;

    // Marks a group done and lets the next committer in, however CommitGroup ended: a group left committing
    // would stall every later delivery. The first one queued is woken before the group's own (outside the lock,
    // so the new committer starts at once).
    class GroupRelease {
    public:
        GroupRelease(SqliteStore& store, std::unique_lock<std::mutex>& queue,
                     std::vector<std::shared_ptr<PendingBatch>>& group)
            : store_(store), queue_(queue), group_(group) {
            store_.committing_ = true;
        }
        ~GroupRelease() {
            if (!queue_.owns_lock()) queue_.lock();
            for (const auto& pending : group_) {
                if (!pending->committed && !pending->error)
                    pending->error = std::make_exception_ptr(StoreError("the delivery was not committed"));
                pending->done = true;
            }
            store_.committing_ = false;
            std::shared_ptr<PendingBatch> next = store_.queue_.empty() ? nullptr : store_.queue_.front();
            queue_.unlock();
            if (next) next->wake.notify_one();
            for (const auto& pending : group_) pending->wake.notify_one();
            queue_.lock();
        }
        GroupRelease(const GroupRelease&) = delete;
        GroupRelease& operator=(const GroupRelease&) = delete;

    private:
        SqliteStore& store_;
        std::unique_lock<std::mutex>& queue_;
        std::vector<std::shared_ptr<PendingBatch>>& group_;
    };

    // Commits the group; each delivery's outcome lands in its PendingBatch.
    void CommitGroup(const std::vector<std::shared_ptr<PendingBatch>>& group) {
        // Refused before the transaction, whose start may itself wait for the lock.
        const auto now = std::chrono::steady_clock::now();
        bool anyLeft = false;
        for (const auto& pending : group) {
            if (now - pending->queued > QUEUE_BUDGET)
                pending->error = std::make_exception_ptr(StoreError("the store is busy; try again later"));
            else
                anyLeft = true;
        }
        if (!anyLeft) return;
        try {
            std::lock_guard lock(mutex_);
            // All deliveries at once; only when one of them fails, once more with a savepoint each, so that
            // one alone is left out.
            if (!TryCommitGroup(group, false)) TryCommitGroup(group, true);
        } catch (...) {
            for (const auto& pending : group)
                if (!pending->error) pending->error = std::current_exception();
        }
    }

    // False when a delivery failed without savepoints (nothing is kept then). The caller holds mutex_.
    bool TryCommitGroup(const std::vector<std::shared_ptr<PendingBatch>>& group, bool savepoints) {
        Transaction transaction(*this);
        int64_t lastSeq = 0;
        {
            auto last = Prepare("SELECT coalesce(max(seq), 0) FROM events");
            last.Step();
            lastSeq = last.Int(0);
        }
        bool anyStored = false;
        for (const auto& pending : group) {
            if (pending->error) continue;
            if (savepoints) Prepare("SAVEPOINT batch").Run();
            try {
                pending->result = InsertBatch(pending->nbUid, pending->events, pending->keys);
                if (savepoints) Prepare("RELEASE batch").Run();
                anyStored |= pending->result.stored > 0;
            } catch (const StoreError&) {
                if (!savepoints) return false;
                pending->error = std::current_exception();
                Prepare("ROLLBACK TO batch").Run();
                Prepare("RELEASE batch").Run();
            }
        }
        if (anyStored) UpdateSummaries(lastSeq);
        transaction.Commit();
        for (const auto& pending : group) pending->committed = !pending->error;
        return true;
    }

    // The caller holds mutex_ inside a transaction.
    StoredBatch InsertBatch(const std::string& nbUid, const std::vector<Event>& events,
                            const std::vector<std::string>& keys) {
        Prepare("INSERT INTO batches (nb_uid, received_ms) VALUES (?1, ?2)")
            .Bind(1, nbUid)
            .Bind(2, NowMs())
            .Run();
        StoredBatch result;
        result.batch = sqlite3_last_insert_rowid(db_);
        for (size_t i = 0; i < events.size(); ++i) {
            const Event& e = events[i];
            if (beforeEachEvent_) beforeEachEvent_(e);
            Prepare(
                "INSERT INTO events (batch, nb_uid, event_name, value, time_in_ms, session_id, cfg_id, "
                "app_version, event_key) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
                "ON CONFLICT (time_in_ms, event_key) DO NOTHING")
                .Bind(1, result.batch)
                .Bind(2, nbUid)
                .Bind(3, e.eventName)
                .Bind(4, e.value)
                .Bind(5, e.timeInMs)
                .Bind(6, e.id)
                .Bind(7, e.cfgId)
                .Bind(8, e.appVersion)
                .Bind(9, keys[i])
                .Run();
            if (sqlite3_changes(db_) > 0)
                ++result.stored;
            else
                ++result.duplicates;
        }
        return result;
    }

    // The dashboard's summaries, with the events stored after `lastSeq` in this transaction. The caller holds
    // mutex_.
    void UpdateSummaries(int64_t lastSeq) {
        if (groupSummaries_.empty()) {
            const char* sql = DashboardGroupSummaries();
            while (*sql) {
                sqlite3_stmt* statement = nullptr;
                if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, &sql) !=
                    SQLITE_OK) {
                    std::string message = sqlite3_errmsg(db_);
                    for (sqlite3_stmt* prepared : groupSummaries_) sqlite3_finalize(prepared);
                    groupSummaries_.clear();
                    throw StoreError(fmt::format("sqlite: {}", message));
                }
                if (statement) groupSummaries_.push_back(statement);  // none for a tail of comments
            }
        }
        for (sqlite3_stmt* statement : groupSummaries_) {
            Statement step(db_, statement);
            if (sqlite3_bind_parameter_count(statement) > 0) step.Bind(1, lastSeq);
            step.Run();
        }
    }

    // Every event keyed, once per store: a store from an older backend gets the column, and its events their
    // keys (of events stored twice before, the first keeps it; the others stay as they were, unkeyed).
    void KeyEvents() {
        bool keyed = false;
        {
            auto columns = Prepare("SELECT 1 FROM pragma_table_info('events') WHERE name = 'event_key'");
            keyed = columns.Step();
        }
        if (!keyed) Exec("ALTER TABLE events ADD COLUMN event_key TEXT");
        Exec("CREATE UNIQUE INDEX IF NOT EXISTS events_key ON events (time_in_ms, event_key)");
        if (keyed) return;
        std::vector<std::pair<int64_t, std::string>> keys;
        {
            auto select = Prepare(
                "SELECT seq, nb_uid, event_name, value, time_in_ms, session_id FROM events ORDER BY seq");
            while (select.Step()) {
                Event e{select.Text(2), select.OptText(3), select.Int(4), select.Text(5), "", ""};
                keys.emplace_back(select.Int(0), EventKey(select.Text(1), e));
            }
        }
        for (const auto& [seq, key] : keys)
            Prepare("UPDATE OR IGNORE events SET event_key = ?1 WHERE seq = ?2")
                .Bind(1, key)
                .Bind(2, seq)
                .Run();
    }

    const std::vector<std::string>& Parts(DashboardQuery query) const { return parts_.at(query); }

    // Runs one SQL text of a query on a borrowed read-only connection. It holds a single lease and
    // asks for no second one, so parts beyond the number of readers simply wait their turn.
    std::vector<DashboardRow> DashboardPart(DashboardQuery query, size_t part, int64_t fromMs, int64_t toMs) {
        ReaderLease lease(*this);
        sqlite3* readDb = lease->db;
        // Each reader compiles its own copy on first use, since a statement belongs to its
        // connection. The map needs no lock: the lease keeps other threads away from this reader.
        auto& statement = lease->statements[{query, part}];
        if (!statement) {
            const std::string& sql = Parts(query).at(part);
            if (sqlite3_prepare_v3(readDb, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
                SQLITE_OK) {
                // Leaves the cache entry empty, so the next call compiles again instead of using a
                // broken statement.
                statement = nullptr;
                throw StoreError(fmt::format("sqlite: {}", sqlite3_errmsg(readDb)));
            }
        }
        // Declared after the lease and therefore destroyed before it: the statement is reset,
        // ending its snapshot, before another thread can get the reader. Swapping the two would
        // let that thread meet a statement still in use.
        Statement select(readDb, statement);
        // To SQLite "$1" is a name, not a position: if "$2" comes first in the text it has index
        // 1. The lookup answers 0 for a name the text lacks, so a part without a time range is
        // left unbound.
        if (int at = sqlite3_bind_parameter_index(statement, "$1")) select.Bind(at, fromMs);
        if (int at = sqlite3_bind_parameter_index(statement, "$2")) select.Bind(at, toMs);
        std::vector<DashboardRow> rows;
        int columns = sqlite3_column_count(statement);
        while (select.Step()) {
            DashboardRow row;
            // Numbers come out as their decimal text and NULL as an empty optional, so a row has
            // the same form for every query.
            for (int c = 0; c < columns; ++c) row.push_back(select.OptText(c));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Rolls back unless committed, so a failure halfway through leaves nothing behind.
    class Transaction {
    public:
        // The caller holds mutex_. IMMEDIATE waits for other processes' writes here, at the start;
        // a plain BEGIN that reads first and writes later can fail at the write when another
        // process has committed in between.
        explicit Transaction(SqliteStore& store) : store_(store) { store_.Prepare("BEGIN IMMEDIATE").Run(); }
        ~Transaction() {
            // Errors are ignored: this may run while another exception is on its way, and SQLite
            // may already have rolled back by itself.
            if (!done_) sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        void Commit() {
            store_.Prepare("COMMIT").Run();
            // Set after COMMIT has succeeded; when it throws, the flag stays false and the
            // destructor rolls back.
            done_ = true;
        }

    private:
        SqliteStore& store_;
        bool done_ = false;
    };

    // Takes several statements in one text, parameterless and uncached, which suits the setup at
    // open. SQLite allocates the message, so it is copied and freed before the throw.
    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError(fmt::format("sqlite: {}", message));
        }
    }

    // Statements are prepared once and kept; the caller holds mutex_.
    Statement Prepare(const char* sql) {
        // The key is the address of the text, not its content, so pass string literals, which keep
        // their address while the program runs. A text built at run time could later share an
        // address with another one and get the wrong statement.
        auto& statement = statements_[sql];
        if (!statement) {
            if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
                SQLITE_OK) {
                statement = nullptr;
                throw StoreError(fmt::format("sqlite: {}", sqlite3_errmsg(db_)));
            }
        }
        return Statement(db_, statement);
    }

    // The log starts again from its beginning only when a checkpoint has copied all of it before the next
    // commit; with commits arriving all the time a checkpoint beside them never gets there, and the log grows
    // without end. So: passive checkpoints beside the writers copy the bulk (and sync the file), each round the
    // pages committed during the one before, then one with the writers held copies the few pages committed
    // meanwhile; the next commit starts the log over. A
    // dashboard reader still on an older snapshot keeps its pages: that round just leaves the log as it is.
    // A log past LOG_LIMIT pages (other processes writing too) is truncated with the writers held.
    void Checkpoints() {
        constexpr int HOLD_ABOVE = 256;   // a log this long (1 MB) is worth starting over
        constexpr int LOG_LIMIT = 50000;  // about 200 MB
        constexpr int CATCH_UP_ROUNDS = 8;
        std::unique_lock lock(checkpointMutex_);
        while (!checkpointWake_.wait_for(lock, std::chrono::milliseconds(100), [&] { return stopping_; })) {
            int logFrames = 0, copied = 0;
            if (sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames,
                                          &copied) != SQLITE_OK ||
                logFrames <= HOLD_ABOVE)
                continue;
            // Each round copies what the writers added during the one before, a fraction of it, until what is
            // left is quick to copy with them held.
            for (int round = 0; round < CATCH_UP_ROUNDS; ++round) {
                const int before = logFrames;
                if (sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames,
                                              &copied) != SQLITE_OK ||
                    logFrames - before <= HOLD_ABOVE)
                    break;
            }
            std::lock_guard writers(mutex_);
            sqlite3_wal_checkpoint_v2(
                checkpointDb_, nullptr,
                logFrames > LOG_LIMIT ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE, nullptr,
                nullptr);
        }
    }

    const std::function<void(const Event&)> beforeEachEvent_;
    sqlite3* db_ = nullptr;
    sqlite3* checkpointDb_ = nullptr;
    std::thread checkpointer_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
    std::mutex mutex_;
    // Deliveries waiting for the next group commit.
    std::mutex queueMutex_;
    std::vector<std::shared_ptr<PendingBatch>> queue_;
    bool committing_ = false;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
    std::vector<sqlite3_stmt*> groupSummaries_;
    // The dashboard reads on connections of its own: in WAL mode they never wait for the writer, and a page's
    // aggregates run side by side, one reader each.
    struct Reader {
        sqlite3* db = nullptr;
        std::map<std::pair<DashboardQuery, size_t>, sqlite3_stmt*> statements;
    };
    class ReaderLease {
    public:
        explicit ReaderLease(SqliteStore& store) : store_(store) {
            std::unique_lock lock(store_.readersMutex_);
            store_.readerFreed_.wait(lock, [&] { return !store_.idleReaders_.empty(); });
            reader_ = store_.idleReaders_.back();
            store_.idleReaders_.pop_back();
        }
        ~ReaderLease() {
            {
                std::lock_guard lock(store_.readersMutex_);
                store_.idleReaders_.push_back(reader_);
            }
            store_.readerFreed_.notify_one();
        }
        ReaderLease(const ReaderLease&) = delete;
        ReaderLease& operator=(const ReaderLease&) = delete;
        Reader* operator->() const { return reader_; }

    private:
        SqliteStore& store_;
        Reader* reader_ = nullptr;
    };
    static constexpr size_t READERS = 4;
    std::array<Reader, READERS> readers_;
    std::vector<Reader*> idleReaders_;
    std::mutex readersMutex_;
    std::condition_variable readerFreed_;
    // Every aggregate's SQL texts, made at open (read by any reader without a lock).
    const std::unordered_map<DashboardQuery, std::vector<std::string>> parts_ = [] {
        std::unordered_map<DashboardQuery, std::vector<std::string>> parts;
        for (int q = 0; q <= static_cast<int>(DashboardQuery::PUSH_PLATFORMS); ++q)
            parts[static_cast<DashboardQuery>(q)] = DashboardSqlParts(static_cast<DashboardQuery>(q));
        return parts;
    }();
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path,
                                       std::function<void(const Event&)> beforeEachEvent) {
    // SQLite's allocation statistics take one process-wide lock on every allocation: the dashboard's readers,
    // running side by side, would queue on it. Too late (and harmless) once SQLite has started.
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    return std::make_unique<SqliteStore>(path, std::move(beforeEachEvent));
}

}  // namespace backend
