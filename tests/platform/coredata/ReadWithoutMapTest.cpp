// A read that passes over a table once lets go of the connection's file map
// while it runs: rows read the same with and without the map, the map comes
// back when the read ends, and a statement still holding mapped pages keeps it.
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/SQLiteConnection.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::SQLiteConnection;

constexpr int kRows = 2048;

// The sum of the row numbers and of the lengths of their blobs, read row by row.
long long scanSum(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    long long sum = 0;
    if (sqlite3_prepare_v2(db, "SELECT i, v FROM t ORDER BY rowid", -1, &st, nullptr) != SQLITE_OK) return -1;
    while (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_int64(st, 0) + sqlite3_column_bytes(st, 1);
    sqlite3_finalize(st);
    return sum;
}

class ReadWithoutMapTest : public CoreDataTest {
protected:
    void SetUp() override {
        CoreDataTest::SetUp();
        connection_ = SQLiteConnection::open(storePath("Map.sqlite"), false, nullptr);
        ASSERT_TRUE(connection_);
        ASSERT_TRUE(connection_->execute("CREATE TABLE t (i INTEGER, v BLOB)", 0, "create", nullptr));
        ASSERT_TRUE(connection_->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                             std::to_string(kRows) + ") INSERT INTO t SELECT i, zeroblob(900) FROM n",
                                         0, "fill", nullptr));
    }
    static long long expectedSum() { return static_cast<long long>(kRows) * (kRows + 1) / 2 + kRows * 900LL; }

    std::unique_ptr<SQLiteConnection> connection_;
};

TEST_F(ReadWithoutMapTest, ReadsAnswerTheSameWhileTheMapIsLetGoAndItComesBack) {
    sqlite3* db = connection_->handle();
    ASSERT_EQ(connection_->readMapBytes(), SQLiteConnection::kReadMapBytes);
    ASSERT_EQ(scanSum(db), expectedSum());  // through the map
    struct Case {
        const char* name;
        int nested;  // reads without the map inside one another
    };
    for (const Case& c : {Case{"one read", 1}, Case{"a read inside another", 2}}) {
        std::vector<std::optional<SQLiteConnection::ReadWithoutMap>> reads(static_cast<size_t>(c.nested));
        for (auto& read : reads) {
            read.emplace(*connection_);
            EXPECT_EQ(connection_->readMapBytes(), 0) << c.name;
            EXPECT_EQ(scanSum(db), expectedSum()) << c.name;
        }
        // The inner ones end first: the map stays away until the outermost ends.
        while (reads.size() > 1) {
            reads.pop_back();
            EXPECT_EQ(connection_->readMapBytes(), 0) << c.name;
        }
        reads.clear();
        EXPECT_EQ(connection_->readMapBytes(), SQLiteConnection::kReadMapBytes) << c.name;
        EXPECT_EQ(scanSum(db), expectedSum()) << c.name;
    }
}

TEST_F(ReadWithoutMapTest, AStatementHoldingMappedPagesKeepsTheMapAndReadsOn) {
    sqlite3* db = connection_->handle();
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT i, v FROM t ORDER BY rowid", -1, &st, nullptr), SQLITE_OK);
    long long sum = 0;
    for (int row = 0; row < kRows / 2 && sqlite3_step(st) == SQLITE_ROW; ++row)
        sum += sqlite3_column_int64(st, 0) + sqlite3_column_bytes(st, 1);
    {
        // The half-read statement holds a page of the map: SQLite keeps it.
        const SQLiteConnection::ReadWithoutMap read(*connection_);
        EXPECT_EQ(connection_->readMapBytes(), SQLiteConnection::kReadMapBytes);
        EXPECT_EQ(scanSum(db), expectedSum());
        while (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_int64(st, 0) + sqlite3_column_bytes(st, 1);
    }
    sqlite3_finalize(st);
    EXPECT_EQ(sum, expectedSum());
    EXPECT_EQ(connection_->readMapBytes(), SQLiteConnection::kReadMapBytes);
    // Once nothing holds the map, a read lets it go as before.
    const SQLiteConnection::ReadWithoutMap read(*connection_);
    EXPECT_EQ(connection_->readMapBytes(), 0);
    EXPECT_EQ(scanSum(db), expectedSum());
}

}  // namespace
}  // namespace kestrin::test
