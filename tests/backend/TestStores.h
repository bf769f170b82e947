#pragma once
// Fresh stores for tests, one per test: a SQLite file in a temporary folder, or a schema of its own on the
// throw-away PostgreSQL cluster that CTest starts (fixture backend_pg, tests/backend/pg-cluster).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "backend/Store.h"

namespace backend::testing {

enum class StoreKind { SQLITE, POSTGRES };

std::string KindName(const ::testing::TestParamInfo<StoreKind>& info);

// The PostgreSQL URI of the test cluster ($ZP_PG_URI, or $ZP_PG_STATE/uri), or "" when there is none.
std::string TestClusterUri();

class TestStore {
public:
    explicit TestStore(StoreKind kind);
    ~TestStore();
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;

    Store& operator*() { return *store_; }
    Store* operator->() { return store_.get(); }
    Store& get() { return *store_; }
    // Where the store lives (SQLite path or PostgreSQL URI): opening it again sees the same data.
    const std::string& location() const { return location_; }
    // Closes the store and opens the same location again.
    void Reopen();

private:
    StoreKind kind_;
    std::filesystem::path folder_;
    std::string schema_;
    std::string location_;
    std::unique_ptr<Store> store_;
};

}  // namespace backend::testing
