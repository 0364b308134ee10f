// The page cache of a store connection: reads keep it small whatever the
// size of the store; a save runs with the larger write cache and leaves the
// small one behind.
#include <sqlite3.h>

#include "platform/coredata/SQLiteConnection.h"
#include "platform/coredata/SQLiteStore.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::SQLiteConnection;

// The cache size the connection is set to, in KiB (SQLite answers it negated).
int cacheSizeKiB(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int size = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA cache_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        size = -sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return size;
}

// The bytes the connection's page cache holds now.
int cacheUsedBytes(sqlite3* db) {
    int used = 0, highest = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return used;
}

class PageCacheBoundTest : public CoreDataTest {};

TEST_F(PageCacheBoundTest, AScanOfAStoreLargerThanTheCacheKeepsTheReadBound) {
    auto connection = SQLiteConnection::open(storePath("Pages.sqlite"), false, nullptr);
    ASSERT_TRUE(connection);
    sqlite3* db = connection->handle();
    EXPECT_EQ(cacheSizeKiB(db), SQLiteConnection::kReadCacheKiB);
    // About 4 MiB of rows: eight times the read bound.
    ASSERT_TRUE(connection->execute("CREATE TABLE t (v BLOB)", 0, "create", nullptr));
    ASSERT_TRUE(connection->execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4096) "
        "INSERT INTO t SELECT randomblob(1000) FROM n",
        0, "fill", nullptr));
    ASSERT_TRUE(connection->execute("SELECT sum(length(v)) FROM t", 0, "scan", nullptr));
    // The bound plus SQLite's own bookkeeping of each page.
    EXPECT_LE(cacheUsedBytes(db), SQLiteConnection::kReadCacheKiB * 1024 * 5 / 4);
    EXPECT_GT(cacheUsedBytes(db), 0);
}

TEST_F(PageCacheBoundTest, ASaveTakesTheWriteCacheAndLeavesTheReadBoundBehind) {
    auto stack = openStack(storePath(), makeLibraryModel());
    sqlite3* db = stack.coordinator->store()->connection().handle();
    ASSERT_EQ(cacheSizeKiB(db), SQLiteConnection::kReadCacheKiB);
    // A save larger than the read bound: its pages stay within the write cache
    // while it runs, and the cache is back under the read bound after it.
    const std::string bio(2000, 'b');
    for (int i = 0; i < 1500; ++i) {
        auto profile = stack.context->insertNewObjectForEntityForName("Profile");
        profile->setValue(bio + std::to_string(i), "bio");
    }
    ASSERT_TRUE(stack.context->save());
    EXPECT_EQ(cacheSizeKiB(db), SQLiteConnection::kReadCacheKiB);
    EXPECT_LE(cacheUsedBytes(db), SQLiteConnection::kReadCacheKiB * 1024 * 5 / 4);
    // The saved rows read back whole.
    EXPECT_EQ(fetch(*stack.context, "Profile").size(), 1500u);
}

}  // namespace
}  // namespace kestrin::test
