// The shared store: PostgreSQL through libpq, for several backend processes behind one load balancer. Each
// process keeps a small pool of connections; every statement is prepared on each connection when it opens.
#include <libpq-fe.h>
#include <poll.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "backend/DeliveryGroups.h"
#include "backend/Store.h"

namespace backend {
namespace {

using Clock = std::chrono::steady_clock;

// Connections per process; each serves one statement sequence at a time.
constexpr size_t POOL_SIZE = 16;
// Deliveries written at once, each group on its own connection (the rest of the pool stays for the other
// requests), and the most deliveries in one group. A statement and its commit cost about 2.5 ms whatever they
// hold: a few large groups store more than many small ones that contend for the same index pages.
constexpr size_t DELIVERY_GROUPS = 8;
constexpr size_t MAX_GROUP_DELIVERIES = 64;
// Every wait is bounded well below the app's 5 s time-out, so a stalled database gives the app a refusal it
// retries instead of a late answer: the pool 1 s, connecting 2 s (libpq's least), a statement 1.5 s.
constexpr auto POOL_WAIT = std::chrono::milliseconds(1000);
constexpr const char* CONNECT_TIMEOUT_S = "2";
constexpr auto STATEMENT_WAIT = std::chrono::milliseconds(1500);
constexpr const char* STATEMENT_TIMEOUT = "SET statement_timeout = 1500";
// The dashboard's aggregates may take longer; nobody's delivery waits for them.
constexpr auto DASHBOARD_WAIT = std::chrono::seconds(30);
constexpr const char* DASHBOARD_TIMEOUT = "SET statement_timeout = 30000";
// Any number, the same in every process: serialises creating the tables when several start at once.
constexpr const char* SCHEMA_LOCK = "SELECT pg_advisory_lock(774411)";
constexpr const char* SCHEMA_UNLOCK = "SELECT pg_advisory_unlock(774411)";

const char* const SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS users (
  nb_uid TEXT PRIMARY KEY,
  developer_device_id TEXT NOT NULL UNIQUE,
  advertising_id TEXT NOT NULL, bundle_id TEXT NOT NULL, platform TEXT NOT NULL, country TEXT NOT NULL,
  device TEXT NOT NULL, os_version TEXT NOT NULL,
  created_ms BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS configs (cfg_id TEXT PRIMARY KEY, body TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS publications (
  seq BIGSERIAL PRIMARY KEY,
  cfg_id TEXT NOT NULL REFERENCES configs(cfg_id),
  bundle_id TEXT, min_build BIGINT, max_build BIGINT,
  published_ms BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS batches (
  id BIGSERIAL PRIMARY KEY, nb_uid TEXT NOT NULL, received_ms BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS events (
  seq BIGSERIAL PRIMARY KEY,
  batch BIGINT NOT NULL REFERENCES batches(id),
  nb_uid TEXT NOT NULL,
  event_name TEXT NOT NULL CHECK (length(event_name) > 0),
  value TEXT, time_in_ms BIGINT NOT NULL, session_id TEXT NOT NULL, cfg_id TEXT NOT NULL,
  app_version TEXT NOT NULL, event_key TEXT);
CREATE TABLE IF NOT EXISTS campaigns (
  seq BIGSERIAL PRIMARY KEY,
  campaign_id TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL, clicked_link TEXT NOT NULL, impression_link TEXT NOT NULL, bundle_id TEXT NOT NULL,
  app_id TEXT NOT NULL, resolution TEXT NOT NULL,
  image BYTEA);
CREATE TABLE IF NOT EXISTS promo_counts (
  campaign_id TEXT NOT NULL, nb_uid TEXT NOT NULL, impressions BIGINT NOT NULL, clicks BIGINT NOT NULL,
  PRIMARY KEY (campaign_id, nb_uid));
CREATE TABLE IF NOT EXISTS push_registrations (
  token TEXT PRIMARY KEY, platform TEXT NOT NULL, nb_uid TEXT NOT NULL, bundle_id TEXT NOT NULL,
  country TEXT NOT NULL, updated_ms BIGINT NOT NULL);
)sql";

// Every statement the store runs, prepared by name on each connection.
enum Sql {
    INSERT_USER,
    SELECT_USER,
    SELECT_USERS,
    INSERT_CONFIG,
    SELECT_CONFIG_BODY,
    INSERT_PUBLICATION,
    SELECT_CONFIG_FOR,
    UPSERT_NEWEST_BUILD,
    SELECT_NEWEST_BUILD,
    INSERT_DELIVERIES,
    SELECT_EVENTS,
    COUNT_EVENTS,
    INSERT_CAMPAIGN,
    SELECT_CAMPAIGNS,
    SELECT_CAMPAIGN_IMAGE,
    UPSERT_PUSH,
    SELECT_PUSH,
    UPSERT_PROMO_COUNT,
    SELECT_PROMO_COUNTS,
    SQL_COUNT
};

const std::array<const char*, SQL_COUNT> STATEMENTS = {
    "INSERT INTO users (nb_uid, developer_device_id, advertising_id, bundle_id, platform, country, device, "
    "os_version, created_ms) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) "
    "ON CONFLICT (developer_device_id) DO NOTHING",
    "SELECT nb_uid FROM users WHERE developer_device_id = $1",
    "SELECT nb_uid, developer_device_id, advertising_id, bundle_id, platform, country, device, os_version, "
    "created_ms FROM users ORDER BY created_ms, nb_uid",
    "INSERT INTO configs (cfg_id, body) VALUES ($1, $2) ON CONFLICT (cfg_id) DO NOTHING",
    "SELECT body FROM configs WHERE cfg_id = $1",
    "INSERT INTO publications (cfg_id, bundle_id, min_build, max_build, published_ms) VALUES ($1, $2, $3, "
    "$4, $5)",
    "SELECT p.cfg_id, p.bundle_id, p.min_build, p.max_build, c.body FROM publications p "
    "JOIN configs c ON c.cfg_id = p.cfg_id "
    "WHERE (p.bundle_id IS NULL OR p.bundle_id = $1) AND (p.min_build IS NULL OR p.min_build <= $2::bigint) "
    "AND (p.max_build IS NULL OR p.max_build >= $2::bigint) ORDER BY p.seq DESC LIMIT 1",
    "INSERT INTO settings (name, value) VALUES ('newest_build', $1) "
    "ON CONFLICT (name) DO UPDATE SET value = excluded.value",
    "SELECT value FROM settings WHERE name = 'newest_build'",
    // A group of deliveries in one statement (one round trip, one commit; it stands or falls as a whole): each
    // delivery a batch row, its id drawn in the deliveries' order; the events come as arrays, one per column,
    // each naming its delivery by position, and keep their order; those whose key is stored already are left
    // out. Answers per delivery, in order, its batch id and the events stored.
    "WITH d AS MATERIALIZED (SELECT nextval(pg_get_serial_sequence('batches', 'id')) AS id, x.u, x.o "
    "FROM unnest($1::text[]) WITH ORDINALITY AS x(u, o) ORDER BY x.o), "
    "b AS (INSERT INTO batches (id, nb_uid, received_ms) SELECT id, u, $2 FROM d ORDER BY o), "
    "i AS (INSERT INTO events (batch, nb_uid, event_name, value, time_in_ms, session_id, cfg_id, "
    "app_version, event_key) SELECT d.id, d.u, e.n, e.v, e.t, e.s, e.c, e.a, e.k FROM "
    "unnest($3::bigint[], $4::text[], $5::text[], $6::bigint[], $7::text[], $8::text[], $9::text[], "
    "$10::text[]) WITH ORDINALITY AS e(g, n, v, t, s, c, a, k, o) JOIN d ON d.o = e.g ORDER BY e.o "
    "ON CONFLICT (time_in_ms, event_key) DO NOTHING RETURNING batch) "
    "SELECT d.id, (SELECT count(*) FROM i WHERE i.batch = d.id) FROM d ORDER BY d.o",
    "SELECT nb_uid, event_name, value, time_in_ms, session_id, cfg_id, app_version, batch FROM events ORDER "
    "BY seq",
    "SELECT count(*) FROM events",
    "INSERT INTO campaigns (campaign_id, name, clicked_link, impression_link, bundle_id, app_id, resolution, "
    "image) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (campaign_id) DO NOTHING RETURNING seq",
    "SELECT campaign_id, name, clicked_link, impression_link, bundle_id, app_id, resolution, image IS NOT "
    "NULL "
    "FROM campaigns ORDER BY seq",
    "SELECT image FROM campaigns WHERE campaign_id = $1 AND image IS NOT NULL",
    "INSERT INTO push_registrations (token, platform, nb_uid, bundle_id, country, updated_ms) "
    "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (token) DO UPDATE SET platform = excluded.platform, "
    "nb_uid = excluded.nb_uid, bundle_id = excluded.bundle_id, country = excluded.country, "
    "updated_ms = excluded.updated_ms",
    "SELECT token, platform, nb_uid, bundle_id, country, updated_ms FROM push_registrations "
    "ORDER BY updated_ms, token",
    "INSERT INTO promo_counts (campaign_id, nb_uid, impressions, clicks) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (campaign_id, nb_uid) DO UPDATE SET impressions = promo_counts.impressions + "
    "excluded.impressions, clicks = promo_counts.clicks + excluded.clicks",
    "SELECT campaign_id, nb_uid, impressions, clicks FROM promo_counts ORDER BY campaign_id, nb_uid",
};

// One statement parameter: text, none (NULL) or bytes (sent in binary form).
struct Param {
    // The constructors are implicit so that a call to Run can list strings, numbers and optionals
    // side by side in braces.
    Param(std::string text) : value(std::move(text)) {}
    Param(const char* text) : value(text) {}
    // Numbers travel as decimal text and the server parses them into the type of the column or
    // cast, so 42 is sent as "42".
    Param(int64_t number) : value(std::to_string(number)) {}
    template <class T>
    Param(const std::optional<T>& optional) {
        // An empty optional leaves value unset, which Run sends as NULL. This keeps NULL apart
        // from an empty string, which is sent as text of length zero.
        if (optional) *this = Param(*optional);
    }
    // Bytes go with their explicit length, so zero bytes inside an image survive; a text parameter
    // would end at the first one.
    static Param Bytes(std::string bytes) {
        Param p{std::move(bytes)};
        p.binary = true;
        return p;
    }
    std::optional<std::string> value;
    bool binary = false;
};

// A PostgreSQL array literal, built element by element: {"a","b\"c",NULL}.
class ArrayParam {
public:
    void Add(const std::optional<std::string>& element) {
        // The opening brace alone has size 1, so the comma is left out before the first element
        // only.
        text_ += text_.size() > 1 ? "," : "";
        if (!element) {
            // Without quotes this is the array's null. An element whose text happens to be NULL is
            // quoted below and stays a string.
            text_ += "NULL";
            return;
        }
        text_ += '"';
        for (char c : *element) {
            // Only the quote and the backslash have a meaning inside a quoted element; commas,
            // braces and spaces can stand as they are.
            if (c == '"' || c == '\\') text_ += '\\';
            text_ += c;
        }
        text_ += '"';
    }
    // Adds the closing brace to a copy, so the builder can still grow afterwards. With no elements
    // the result is {}.
    std::string Text() const { return text_ + "}"; }

private:
    std::string text_ = "{";
};

class Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
    Result& operator=(Result&& other) noexcept {
        std::swap(result_, other.result_);
        return *this;
    }

    int Rows() const { return PQntuples(result_); }
    const PGresult* Get() const { return result_; }
    // COMMAND_OK is a statement without rows, TUPLES_OK one that can return them, even if it
    // returned none. A null result, which libpq gives when it runs out of memory, counts as a
    // fatal error and so is not Ok.
    bool Ok() const {
        auto status = PQresultStatus(result_);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    std::string Error() const { return result_ ? PQresultErrorMessage(result_) : "out of memory"; }
    bool IsNull(int row, int column) const { return PQgetisnull(result_, row, column); }
    // Built from pointer and length, so binary values with zero bytes come out whole. A NULL reads
    // as an empty string here; use OptText where the difference matters.
    std::string Text(int row, int column) const {
        return std::string(PQgetvalue(result_, row, column), PQgetlength(result_, row, column));
    }
    // Parses the text form, so it needs a non-null number from a result that was not requested as
    // binary; std::stoll throws on anything it cannot read.
    int64_t Int(int row, int column) const { return std::stoll(Text(row, column)); }
    std::optional<std::string> OptText(int row, int column) const {
        return IsNull(row, column) ? std::nullopt : std::optional(Text(row, column));
    }
    std::optional<int64_t> OptInt(int row, int column) const {
        return IsNull(row, column) ? std::nullopt : std::optional(Int(row, column));
    }

private:
    PGresult* result_;
};

class PostgresStore;

// The connection went away under a statement (the server restarted, say), as opposed to a slow answer.
struct ConnectionLost : StoreError {
    using StoreError::StoreError;
};

// The database refused a row (bad data, a broken constraint): the connection is fine, and the other
// deliveries of a group are worth writing without the one that holds it.
struct RowRefused : StoreError {
    using StoreError::StoreError;
};

// A pooled connection; a connection that broke (or whose answer did not come in time) is closed instead of
// going back to the pool. Statements are sent without blocking and their answers awaited up to a deadline: a
// frozen server answers nothing, and libpq alone would wait for ever. A statement cut off that way may still
// commit there; deliveries are keyed, so the app's resend stores nothing twice.
class Connection {
public:
    // `pool` null: a connection being opened, not yet the pool's.
    Connection(PostgresStore* pool, PGconn* conn) : pool_(pool), conn_(conn) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // An unprepared read with two bigint parameters (the dashboard's, a few a minute), with its longer wait.
    Result Query(const std::string& sql, int64_t first, int64_t second) {
        Exec(DASHBOARD_TIMEOUT);
        std::string a = std::to_string(first), b = std::to_string(second);
        const char* values[] = {a.c_str(), b.c_str()};
        const Oid types[] = {20, 20};  // int8
        Result result = Await(PQsendQueryParams(conn_, sql.c_str(), 2, types, values, nullptr, nullptr, 0),
                              DASHBOARD_WAIT, "dashboard query");
        Exec(STATEMENT_TIMEOUT);
        return result;
    }
    Result Run(Sql sql, const std::vector<Param>& params, bool binaryResult = false) {
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (const Param& p : params) {
            values.push_back(p.value ? p.value->data() : nullptr);
            lengths.push_back(p.value ? static_cast<int>(p.value->size()) : 0);
            formats.push_back(p.binary ? 1 : 0);
        }
        return Await(PQsendQueryPrepared(conn_, Name(sql).c_str(), static_cast<int>(params.size()),
                                         values.data(), lengths.data(), formats.data(), binaryResult ? 1 : 0),
                     STATEMENT_WAIT, fmt::format("statement {}", static_cast<int>(sql)));
    }
    void Exec(const char* sql) { Await(PQsendQuery(conn_, sql), STATEMENT_WAIT, sql); }
    void Prepare(Sql sql) {
        Await(PQsendPrepare(conn_, Name(sql).c_str(), STATEMENTS[sql], 0, nullptr), STATEMENT_WAIT,
              fmt::format("preparing statement {}", static_cast<int>(sql)));
    }
    bool broken() const { return broken_; }

    // Open prepares and Run executes under this name, so both must build it here.
    // SELECT_CONFIG_BODY has value 4 and becomes "zp4"; its errors speak of "statement 4".
    static std::string Name(Sql sql) { return fmt::format("zp{}", static_cast<int>(sql)); }

private:
    // The answer of the statement just sent (`sent`: what PQsend* answered); its first error, else its last
    // result.
    Result Await(int sent, Clock::duration wait, const std::string& what) {
        if (broken_) throw StoreError(fmt::format("postgresql ({}): the connection is closed", what));
        if (!sent) Broken(what, PQerrorMessage(conn_));
        const auto deadline = Clock::now() + wait;
        for (int flushed; (flushed = PQflush(conn_)) != 0;) {
            if (flushed < 0) Broken(what, PQerrorMessage(conn_));
            if (!WaitFor(POLLOUT | POLLIN, deadline)) TimedOut(what, wait);
            if (!PQconsumeInput(conn_)) Broken(what, PQerrorMessage(conn_));
        }
        Result kept(nullptr);
        while (true) {
            while (PQisBusy(conn_)) {
                if (!WaitFor(POLLIN, deadline)) TimedOut(what, wait);
                if (!PQconsumeInput(conn_)) Broken(what, PQerrorMessage(conn_));
            }
            PGresult* next = PQgetResult(conn_);
            if (!next) break;
            if (kept.Get() && !kept.Ok())
                PQclear(next);
            else
                kept = Result(next);
        }
        if (!kept.Get()) Broken(what, PQerrorMessage(conn_));
        if (!kept.Ok()) {
            std::string message = kept.Error();
            while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
            const char* state = PQresultErrorField(kept.Get(), PG_DIAG_SQLSTATE);
            const std::string stateClass = state ? std::string(state).substr(0, 2) : "";
            std::string error = fmt::format("postgresql ({}): {}", what, message);
            // 22: data exception, 23: integrity constraint violation.
            if (stateClass == "22" || stateClass == "23") throw RowRefused(error);
            throw StoreError(error);
        }
        return kept;
    }
    bool WaitFor(short events, Clock::time_point deadline) {
        while (true) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd socket{PQsocket(conn_), events, 0};
            int ready = poll(&socket, 1, static_cast<int>(left));
            if (ready > 0) return true;
            if (ready < 0 && errno != EINTR) return false;
        }
    }
    [[noreturn]] void TimedOut(const std::string& what, Clock::duration wait) {
        broken_ = true;
        throw StoreError(fmt::format("postgresql ({}): no answer within {} ms", what,
                                     std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()));
    }
    [[noreturn]] void Broken(const std::string& what, std::string message) {
        broken_ = true;
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        throw ConnectionLost(fmt::format("postgresql ({}): {}", what, message));
    }

    PostgresStore* pool_;
    PGconn* conn_;
    bool broken_ = false;
};

// BEGIN at construction, ROLLBACK unless committed: a failure halfway through leaves nothing behind.
class Transaction {
public:
    // If BEGIN fails this throws, the object never exists and no ROLLBACK is tried. Declare the
    // Transaction after its Connection: it is then destroyed first, and the rollback runs before
    // the connection is released.
    explicit Transaction(Connection& connection) : connection_(connection) { connection_.Exec("BEGIN"); }
    ~Transaction() {
        if (!done_) {
            // The destructor often runs while another exception is on its way, and one escaping
            // from here would end the process.
            try {
                connection_.Exec("ROLLBACK");
            } catch (const StoreError&) {
                // The connection is gone; the server rolls back by itself.
            }
        }
    }
    void Commit() {
        // Set before COMMIT is sent, so that a COMMIT that fails is not followed by a ROLLBACK. If
        // the connection is then still inside a transaction, Release closes it.
        done_ = true;
        connection_.Exec("COMMIT");
    }

private:
    Connection& connection_;
    bool done_ = false;
};

class PostgresStore final : public Store {
public:
    explicit PostgresStore(std::string uri) : uri_(std::move(uri)) {
        // The tables first, on a connection of its own: the pooled ones prepare statements that name them.
        PGconn* conn = Connect();
        auto exec = [&](const char* sql) {
            PGresult* result = PQexec(conn, sql);
            bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
            std::string message = ok ? "" : PQresultErrorMessage(result);
            PQclear(result);
            return message;
        };
        std::string error = exec(SCHEMA_LOCK);
        if (error.empty()) error = exec(SCHEMA);
        if (error.empty()) error = KeyEvents(conn);
        if (error.empty()) error = exec(DashboardIndexes(true));
        if (error.empty()) {
            // The dashboard's summaries, made from the stored events when they are missing or of another
            // layout (a store from an older backend): once, in one transaction that writers wait for.
            const std::string current =
                fmt::format("SELECT 1 FROM settings WHERE name = 'dashboard_summaries' AND value = '{}'",
                            PostgresDashboardSummariesVersion());
            PGresult* found = PQexec(conn, current.c_str());
            const bool ok = PQresultStatus(found) == PGRES_TUPLES_OK;
            const bool made = ok && PQntuples(found) == 1;
            error = ok ? "" : PQresultErrorMessage(found);
            PQclear(found);
            // The trigger function anew as well: a newer backend's, on the same layout.
            if (made) error = exec(PostgresDashboardSummaries());
            if (ok && !made) {
                error = exec("BEGIN");
                if (error.empty()) error = exec(PostgresDashboardBackfill());
                if (error.empty())
                    error = exec("COMMIT");
                else
                    exec("ROLLBACK");
            }
        }
        exec(SCHEMA_UNLOCK);
        PQfinish(conn);
        if (!error.empty()) throw StoreError(fmt::format("postgresql: cannot create the tables: {}", error));
    }
    ~PostgresStore() override {
        for (PGconn* conn : idle_) PQfinish(conn);
    }

    std::string UserFor(const Device& d) override {
        auto c = Acquire();
        // Two first requests of one device at once: the second insert waits for the first and does nothing.
        c.Run(INSERT_USER, {NewUserId(), d.developerDeviceId, d.advertisingId, d.bundleId, d.platform,
                            d.country, d.device, d.osVersion, NowMs()});
        // Reads the id back instead of using the new one: for a known device the insert did
        // nothing and the fresh id is dropped. A device stored with id A that returns with
        // candidate B still gets A. Its other columns keep their first values too.
        Result r = c.Run(SELECT_USER, {d.developerDeviceId});
        if (r.Rows() != 1) throw StoreError("user row missing after insert");
        return r.Text(0, 0);
    }

    // The nested braces fill User and Device by position, so the SELECT, these indexes and the
    // order of the struct fields must change together.
    std::vector<User> Users() override {
        Result r = Acquire().Run(SELECT_USERS, {});
        std::vector<User> users;
        for (int i = 0; i < r.Rows(); ++i) {
            users.push_back({r.Text(i, 0),
                             {r.Text(i, 1), r.Text(i, 2), r.Text(i, 3), r.Text(i, 4), r.Text(i, 5),
                              r.Text(i, 6), r.Text(i, 7)},
                             r.Int(i, 8)});
        }
        return users;
    }

    // Stores the body once per cfgId and adds a publication each time. Publishing the same id and
    // body again is allowed and makes that configuration the latest, as the new row gets a higher
    // seq.
    void Publish(const Publication& p) override {
        auto c = Acquire();
        Transaction transaction(c);
        c.Run(INSERT_CONFIG, {p.cfgId, p.body});
        // Read after the insert, so it shows the stored body whether this call or an earlier one
        // wrote it. On a mismatch the exception leaves the scope and the transaction rolls back.
        Result known = c.Run(SELECT_CONFIG_BODY, {p.cfgId});
        if (known.Rows() == 1 && known.Text(0, 0) != p.body)
            throw StoreError(fmt::format(
                "configuration {} is already published with another content; give the new one its own cfgId",
                p.cfgId));
        c.Run(INSERT_PUBLICATION, {p.cfgId, p.bundleId, p.minBuild, p.maxBuild, NowMs()});
        transaction.Commit();
    }

    // The latest matching publication wins, however general it is; null limits match everything
    // and both build limits are inclusive. With seq 4 for this bundle without limits and seq 5 for
    // all bundles from build 100, build 120 gets seq 5 and build 90 gets seq 4.
    std::optional<Publication> ConfigFor(const std::string& bundleId, int64_t build) override {
        Result r = Acquire().Run(SELECT_CONFIG_FOR, {bundleId, build});
        if (r.Rows() == 0) return std::nullopt;
        return Publication{r.Text(0, 0), r.OptText(0, 1), r.OptInt(0, 2), r.OptInt(0, 3), r.Text(0, 4)};
    }

    std::optional<std::string> ConfigBody(const std::string& cfgId) override {
        Result r = Acquire().Run(SELECT_CONFIG_BODY, {cfgId});
        if (r.Rows() == 0) return std::nullopt;
        return r.Text(0, 0);
    }

    // Replaces the stored value even if the new one is lower; no comparison is made.
    void SetNewestBuild(int64_t build) override { Acquire().Run(UPSERT_NEWEST_BUILD, {build}); }

    std::optional<int64_t> NewestBuild() override {
        Result r = Acquire().Run(SELECT_NEWEST_BUILD, {});
        if (r.Rows() == 0) return std::nullopt;
        return r.Int(0, 0);
    }

    StoredBatch StoreBatch(const std::string& nbUid, const std::vector<Event>& events) override {
        if (events.empty()) throw StoreError("a batch without events");
        return deliveries_.Deliver(Delivery{&nbUid, &events});
    }

    std::vector<StoredEvent> Events() override {
        Result r = Acquire().Run(SELECT_EVENTS, {});
        std::vector<StoredEvent> events;
        for (int i = 0; i < r.Rows(); ++i) {
            events.push_back(
                {r.Text(i, 0),
                 {r.Text(i, 1), r.OptText(i, 2), r.Int(i, 3), r.Text(i, 4), r.Text(i, 5), r.Text(i, 6)},
                 r.Int(i, 7)});
        }
        return events;
    }

    int64_t CountEvents() override { return Acquire().Run(COUNT_EVENTS, {}).Int(0, 0); }

    void AddCampaign(const Campaign& k, const std::string& image) override {
        // No image is stored as NULL rather than as zero bytes, since Campaigns and CampaignImage
        // both test for NULL to tell whether there is one.
        Param imageParam = image.empty() ? Param(std::optional<std::string>()) : Param::Bytes(image);
        Result r = Acquire().Run(INSERT_CAMPAIGN, {k.campaignId, k.name, k.clickedLink, k.impressionLink,
                                                   k.bundleId, k.appId, k.resolution, imageParam});
        // On a duplicate id the insert does nothing and RETURNING gives no row; the stored
        // campaign stays as it was.
        if (r.Rows() == 0) throw StoreError(fmt::format("campaign {} exists already", k.campaignId));
    }

    std::vector<Campaign> Campaigns() override {
        Result r = Acquire().Run(SELECT_CAMPAIGNS, {});
        std::vector<Campaign> campaigns;
        for (int i = 0; i < r.Rows(); ++i) {
            // The last column is a boolean, which PostgreSQL writes as t or f in text form. The
            // image bytes themselves are not fetched for the list.
            campaigns.push_back({r.Text(i, 0), r.Text(i, 1), r.Text(i, 2), r.Text(i, 3), r.Text(i, 4),
                                 r.Text(i, 5), r.Text(i, 6), r.Text(i, 7) == "t"});
        }
        return campaigns;
    }

    std::optional<std::string> CampaignImage(const std::string& campaignId) override {
        // Binary form gives the raw bytes; as text, a BYTEA column would arrive escaped. No row
        // means either an unknown campaign or one without an image, and callers cannot tell which.
        Result r = Acquire().Run(SELECT_CAMPAIGN_IMAGE, {campaignId}, /*binaryResult=*/true);
        if (r.Rows() == 0) return std::nullopt;
        return r.Text(0, 0);
    }

    void CountPromo(const std::string& campaignId, const std::string& nbUid, PromoAction action) override {
        // Each call adds one to exactly one counter: a click adds 0 impressions and 1 click, any
        // other action 1 and 0. The addition happens inside the upsert, so simultaneous calls from
        // several processes do not lose counts.
        const int64_t click = action == PromoAction::Click ? 1 : 0;
        Acquire().Run(UPSERT_PROMO_COUNT, {campaignId, nbUid, 1 - click, click});
    }

    std::vector<PromoCount> PromoCounts() override {
        Result r = Acquire().Run(SELECT_PROMO_COUNTS, {});
        std::vector<PromoCount> counts;
        for (int i = 0; i < r.Rows(); ++i)
            counts.push_back({r.Text(i, 0), r.Text(i, 1), r.Int(i, 2), r.Int(i, 3)});
        return counts;
    }

    void RegisterPush(const PushRegistration& p) override {
        // The token is the key, so registering it again overwrites its user, country and other
        // fields and renews the time instead of adding a row.
        Acquire().Run(UPSERT_PUSH, {p.token, p.platform, p.nbUid, p.bundleId, p.country, NowMs()});
    }

    std::vector<DashboardRow> Dashboard(DashboardQuery query, int64_t fromMs, int64_t toMs) override {
        Result r = Acquire().Query(DashboardSql(query, true), fromMs, toMs);
        std::vector<DashboardRow> rows(r.Rows());
        // The width is taken from the result because the queries need not return the same number
        // of columns. Cells stay text, with NULL kept as an empty optional.
        int columns = PQnfields(r.Get());
        for (int i = 0; i < r.Rows(); ++i)
            for (int c = 0; c < columns; ++c) rows[i].push_back(r.OptText(i, c));
        return rows;
    }

    std::vector<PushRegistration> PushRegistrations() override {
        Result r = Acquire().Run(SELECT_PUSH, {});
        std::vector<PushRegistration> registrations;
        for (int i = 0; i < r.Rows(); ++i)
            registrations.push_back(
                {r.Text(i, 0), r.Text(i, 1), r.Text(i, 2), r.Text(i, 3), r.Text(i, 4), r.Int(i, 5)});
        return registrations;
    }

    // Takes an idle connection, or opens one while fewer than POOL_SIZE are out; waits up to POOL_WAIT.
    Connection Acquire() {
        std::unique_lock lock(mutex_);
        if (!available_.wait_for(lock, POOL_WAIT, [&] { return !idle_.empty() || open_ < POOL_SIZE; }))
            throw StoreError(fmt::format("postgresql: all {} connections stayed busy", POOL_SIZE));
        if (!idle_.empty()) {
            PGconn* conn = idle_.back();
            idle_.pop_back();
            return Connection(this, conn);
        }
        ++open_;
        lock.unlock();
        try {
            return Connection(this, Open());
        } catch (...) {
            lock.lock();
            --open_;
            available_.notify_one();
            throw;
        }
    }

    void Release(PGconn* conn, bool broken) {
        std::lock_guard lock(mutex_);
        if (!broken && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE) {
            idle_.push_back(conn);
        } else {
            // Lost, not just slow: the idle ones most likely went with it (a restart); opened anew when needed.
            if (PQstatus(conn) == CONNECTION_BAD && !idle_.empty()) {
                for (PGconn* other : idle_) PQfinish(other);
                open_ -= idle_.size();
                idle_.clear();
                available_.notify_all();
            }
            PQfinish(conn);
            --open_;
        }
        // One waiter per connection freed: waking them all would have every waiting thread fight for it.
        available_.notify_one();
    }

private:
    struct Delivery {
        const std::string* nbUid;
        const std::vector<Event>* events;
    };

    std::vector<StoredBatch> WriteDeliveries(const std::vector<const Delivery*>& group) {
        ArrayParam users, positions, names, values, times, sessions, cfgIds, versions, keys;
        for (size_t g = 0; g < group.size(); ++g) {
            const std::string& nbUid = *group[g]->nbUid;
            users.Add(nbUid);
            for (const Event& e : *group[g]->events) {
                positions.Add(std::to_string(g + 1));
                names.Add(e.eventName);
                values.Add(e.value);
                times.Add(std::to_string(e.timeInMs));
                sessions.Add(e.id);
                cfgIds.Add(e.cfgId);
                versions.Add(e.appVersion);
                keys.Add(EventKey(nbUid, e));
            }
        }
        // A pooled connection that died while idle (a restart of the server) fails at once: the group goes
        // once more on a fresh one. The insert is keyed, so even a first try that did commit stores nothing
        // twice.
        std::optional<Result> r;
        for (int attempt = 0; !r; ++attempt) {
            try {
                r.emplace(Acquire().Run(
                    INSERT_DELIVERIES,
                    {users.Text(), NowMs(), positions.Text(), names.Text(), values.Text(), times.Text(),
                     sessions.Text(), cfgIds.Text(), versions.Text(), keys.Text()}));
            } catch (const ConnectionLost&) {
                if (attempt > 0) throw;
            }
        }
        if (r->Rows() != static_cast<int>(group.size()))
            throw StoreError(
                fmt::format("the insert of {} deliveries answered {} rows", group.size(), r->Rows()));
        std::vector<StoredBatch> stored(group.size());
        for (size_t g = 0; g < group.size(); ++g) {
            stored[g].batch = r->Int(static_cast<int>(g), 0);
            stored[g].stored = static_cast<size_t>(r->Int(static_cast<int>(g), 1));
            stored[g].duplicates = group[g]->events->size() - stored[g].stored;
        }
        return stored;
    }

    // Every event keyed, once per store: a store from an older backend gets the column, and its events their
    // keys (of events stored twice before, the first keeps it; the others stay as they were, unkeyed). Runs
    // under the schema lock; answers the error, "" when all went well.
    static std::string KeyEvents(PGconn* conn) {
        auto run = [&](const char* sql, int count, const char* const* params) {
            Result r(PQexecParams(conn, sql, count, nullptr, params, nullptr, nullptr, 0));
            return r;
        };
        Result column =
            run("SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() "
                "AND table_name = 'events' AND column_name = 'event_key'",
                0, nullptr);
        if (!column.Ok()) return column.Error();
        const bool keyed = column.Rows() == 1;
        if (!keyed) {
            if (Result r = run("ALTER TABLE events ADD COLUMN event_key TEXT", 0, nullptr); !r.Ok())
                return r.Error();
        }
        if (Result r = run("CREATE UNIQUE INDEX IF NOT EXISTS events_key ON events (time_in_ms, event_key)",
                           0, nullptr);
            !r.Ok())
            return r.Error();
        if (keyed) return "";
        Result rows =
            run("SELECT seq, nb_uid, event_name, value, time_in_ms, session_id FROM events", 0, nullptr);
        if (!rows.Ok()) return rows.Error();
        ArrayParam seqs, keys;
        for (int i = 0; i < rows.Rows(); ++i) {
            Event e{rows.Text(i, 2), rows.OptText(i, 3), rows.Int(i, 4), rows.Text(i, 5), "", ""};
            seqs.Add(rows.Text(i, 0));
            keys.Add(EventKey(rows.Text(i, 1), e));
        }
        std::string seqText = seqs.Text(), keyText = keys.Text();
        const char* params[] = {seqText.c_str(), keyText.c_str()};
        Result update =
            run("UPDATE events SET event_key = k.key FROM (SELECT DISTINCT ON (key) s, key FROM "
                "unnest($1::bigint[], $2::text[]) AS u(s, key) ORDER BY key, s) k WHERE events.seq = k.s",
                2, params);
        return update.Ok() ? "" : update.Error();
    }

    // Connecting is bounded by connect_timeout, and keepalives notice a peer that went away. They come before
    // the URI's own parameters, which override them.
    PGconn* Connect() {
        const char* keywords[] = {
            "connect_timeout",  "keepalives",       "keepalives_idle", "keepalives_interval",
            "keepalives_count", "tcp_user_timeout", "dbname",          nullptr};
        const char* values[] = {CONNECT_TIMEOUT_S, "1", "10", "5", "3", "5000", uri_.c_str(), nullptr};
        PGconn* conn = PQconnectdbParams(keywords, values, /*expand_dbname=*/1);
        if (PQstatus(conn) != CONNECTION_OK) {
            // libpq's message names the host and the failure, never the password.
            std::string message = PQerrorMessage(conn);
            while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
            PQfinish(conn);
            throw StoreError(fmt::format("cannot connect to PostgreSQL: {}", message));
        }
        // "relation already exists, skipping" and the like are not worth a line on stderr.
        PQsetNoticeProcessor(
            conn, [](void*, const char*) {}, nullptr);
        return conn;
    }

    // A pooled connection: sends without blocking, its statements bounded, every statement prepared.
    PGconn* Open() {
        PGconn* conn = Connect();
        if (PQsetnonblocking(conn, 1) != 0) {
            PQfinish(conn);
            throw StoreError("postgresql: cannot make the connection non-blocking");
        }
        try {
            Connection setup(nullptr, conn);
            setup.Exec(STATEMENT_TIMEOUT);
            for (int i = 0; i < SQL_COUNT; ++i) setup.Prepare(static_cast<Sql>(i));
        } catch (...) {
            PQfinish(conn);
            throw;
        }
        return conn;
    }

    friend class Connection;
    std::string uri_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<PGconn*> idle_;
    size_t open_ = 0;
    DeliveryGroups<Delivery, StoredBatch, RowRefused> deliveries_{
        DELIVERY_GROUPS, MAX_GROUP_DELIVERIES,
        [this](const std::vector<const Delivery*>& group) { return WriteDeliveries(group); }};
};

Connection::~Connection() {
    if (pool_ && conn_) pool_->Release(conn_, broken_);
}

}  // namespace

// Connects at once to create the tables, so an unreachable server shows here as a StoreError. The
// pool itself starts empty and fills as calls need connections.
std::unique_ptr<Store> OpenPostgresStore(const std::string& uri) {
    return std::make_unique<PostgresStore>(uri);
}

}  // namespace backend
