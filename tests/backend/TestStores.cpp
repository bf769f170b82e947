/*
 * Creates and removes the isolated store behind each `TestStore`. The constructor prepares a place
 * first, a temporary folder or a new schema, and then opens the store through its location string,
 * which `Reopen` uses again. Schemas are created and dropped over a separate short connection,
 * outside the store under test. The destructor closes the store before it removes the place.
 */
#include "tests/backend/TestStores.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>

#include <fmt/format.h>

namespace backend::testing {
namespace {

// Runs one statement on the cluster as its superuser; fails the test when it cannot.
void ClusterExec(const std::string& sql) {
    PGconn* conn = PQconnectdb(TestClusterUri().c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    // The empty processor keeps server notices, such as those of a cascading drop, out of the test
    // output.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    PGresult* result = PQexec(conn, sql.c_str());
    EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(conn);
}

}  // namespace

std::string KindName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::SQLITE ? "Sqlite" : "Postgres";
}

std::string TestClusterUri() {
    if (const char* uri = std::getenv("ZP_PG_URI"); uri && *uri) return uri;
    if (const char* state = std::getenv("ZP_PG_STATE"); state && *state) {
        std::ifstream in(std::filesystem::path(state) / "uri");
        std::string uri;
        if (in && std::getline(in, uri)) return uri;
    }
    return "";
}

TestStore::TestStore(StoreKind kind) : kind_(kind) {
    if (kind == StoreKind::SQLITE) {
        folder_ = std::filesystem::temp_directory_path() / ("zp-backend-test-" + NewUserId());
        std::filesystem::create_directories(folder_);
        location_ = (folder_ / "backend.sqlite").string();
    } else {
        // Never a silent skip: a missing cluster is a failure, so CI cannot pass without PostgreSQL.
        std::string uri = TestClusterUri();
        if (uri.empty()) {
            ADD_FAILURE() << "no PostgreSQL test cluster: run the tests through ctest (it starts one), or "
                             "`tests/backend/pg-cluster start DIR` and set ZP_PG_STATE=DIR";
            throw StoreError("no PostgreSQL test cluster");
        }
        // The prefix makes the unquoted schema name start with a letter whatever the id starts
        // with.
        schema_ = "t_" + NewUserId();
        ClusterExec(fmt::format("CREATE SCHEMA {}", schema_));
        // The encoded option sets the search path, so unqualified table names resolve inside this
        // test's schema.
        location_ = fmt::format("{}{}options=-csearch_path%3D{}", uri,
                                uri.find('?') == std::string::npos ? "?" : "&", schema_);
    }
    store_ = OpenStore(location_);
}

TestStore::~TestStore() {
    // An open connection could hold locks that block the drop, or keep the SQLite file in use.
    store_.reset();
    if (kind_ == StoreKind::SQLITE) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    } else if (!schema_.empty()) {
        ClusterExec(fmt::format("DROP SCHEMA {} CASCADE", schema_));
    }
}

void TestStore::Reopen() {
    // Assigning directly would open the new store while the old one was still open.
    store_.reset();
    store_ = OpenStore(location_);
}

}  // namespace backend::testing
