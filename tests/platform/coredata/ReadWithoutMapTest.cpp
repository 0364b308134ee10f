// A read that passes over a table once lets go of the connection's file map
// while it runs: rows read the same with and without the map, the map comes
// back when the read ends, and a statement still holding mapped pages keeps it.
// A count right after such a read takes its pages through the page cache.
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/SQLiteConnection.h"
#include "platform/coredata/SQLiteStore.h"
#include "platform/coredata/StoredRow.h"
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

    // Saves `authors` authors named "A0", "A1"..., each with a book "B0",
    // "B1"... when `withBooks`, into the library store.
    void saveAuthors(int authors, bool withBooks) {
        auto s = openStack(storePath(), makeLibraryModel());
        for (int a = 0; a < authors; ++a) {
            auto author = s.context->insertNewObjectForEntityForName("Author");
            ASSERT_TRUE(author->setValue("A" + std::to_string(a), "name"));
            if (!withBooks) continue;
            auto book = s.context->insertNewObjectForEntityForName("Book");
            ASSERT_TRUE(book->setValue("B" + std::to_string(a), "title"));
            ASSERT_TRUE(book->setObjectForRelationship(author, "author"));
        }
        ASSERT_TRUE(s.context->save());
    }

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

// The store's reads that pass over many rows once: each answers its rows
// whole, and the connection has its map again afterwards.
TEST_F(ReadWithoutMapTest, StoreReadsOverManyRowsAnswerWholeAndGiveTheMapBack) {
    // More authors than a visit of members reads by looking each one up.
    constexpr int kAuthors = 1100;
    ASSERT_NO_FATAL_FAILURE(saveAuthors(kAuthors, true));
    auto s = openStack(storePath(), makeLibraryModel());
    SQLiteConnection& connection = s.coordinator->store()->connection();
    auto authors = [&](bool faults) {
        platform::NSFetchRequest request("Author");
        request.setReturnsObjectsAsFaults(faults);
        request.setSortDescriptors({platform::NSSortDescriptor("name", true)});
        auto found = s.context->executeFetchRequest(request, nullptr);
        return found ? *found : std::vector<std::shared_ptr<platform::NSManagedObject>>{};
    };
    auto allNamed = [&](const std::vector<std::shared_ptr<platform::NSManagedObject>>& objects) {
        std::vector<std::string> got = names(objects, "name");
        std::sort(got.begin(), got.end());
        std::vector<std::string> want;
        for (int a = 0; a < kAuthors; ++a) want.push_back("A" + std::to_string(a));
        std::sort(want.begin(), want.end());
        return got == want;
    };
    struct Case {
        const char* name;
        std::function<bool()> read;  // whether the rows came whole
    };
    const std::vector<Case> cases = {
        {"objects in storage order", [&] { return allNamed(authors(false)); }},
        {"faults filled", [&] { return allNamed(authors(true)); }},
        {"members visited",
         [&] {
             size_t visited = 0;
             const auto read = s.context->visitStoredMembersMatching(
                 authors(false), "books", "title", {platform::Value("B7"), platform::Value("B1099")}, {"title"},
                 [&](size_t, const platform::StoredRow& row) {
                     visited += row.text(0) == "B7" || row.text(0) == "B1099";
                 });
             return visited == 2 && std::count(read.begin(), read.end(), true) == kAuthors;
         }},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.read()) << c.name;
        EXPECT_EQ(connection.readMapBytes(), SQLiteConnection::kReadMapBytes) << c.name;
    }
}

// Right after a read over many rows let the map go, a count reads without
// it and leaves it so; any other statement ends that. Counts answer the same
// whichever way they read.
TEST_F(ReadWithoutMapTest, ACountRightAfterAReadThatLetTheMapGoLeavesItGoneAndAnswersTheSame) {
    constexpr int kAuthors = 1100;
    ASSERT_NO_FATAL_FAILURE(saveAuthors(kAuthors, false));
    auto s = openStack(storePath(), makeLibraryModel());
    SQLiteConnection& connection = s.coordinator->store()->connection();
    auto named = [](const char* format) {
        return platform::NSPredicate::predicateWithFormat(
            format, {platform::Value(platform::Value::Array{platform::Value("A7"), platform::Value("A1099"),
                                                            platform::Value("none")})});
    };
    auto count = [&] {
        platform::NSFetchRequest request("Author");
        request.setPredicate(named("name IN %@"));
        return s.context->countForFetchRequest(request, nullptr).value_or(0);
    };
    auto pass = [&] {
        platform::NSFetchRequest request("Author");
        request.setSortDescriptors({platform::NSSortDescriptor("name", true)});
        auto found = s.context->executeFetchRequest(request, nullptr);
        return found ? found->size() : 0;
    };

    EXPECT_EQ(count(), 2u);
    EXPECT_FALSE(connection.mapLetGo());
    ASSERT_EQ(pass(), static_cast<size_t>(kAuthors));
    EXPECT_TRUE(connection.mapLetGo());
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(count(), 2u) << again;
        EXPECT_TRUE(connection.mapLetGo()) << again;
        EXPECT_EQ(connection.readMapBytes(), SQLiteConnection::kReadMapBytes) << again;
    }
    // Any other statement may make the map again.
    ASSERT_TRUE(connection.execute("SELECT 1", 0, "select", nullptr));
    EXPECT_FALSE(connection.mapLetGo());
    EXPECT_EQ(count(), 2u);
    EXPECT_FALSE(connection.mapLetGo());
}

// A fetch that finds its rows through an index (an indexed column or a
// to-one relationship equal to one value) reads a few pages and keeps the
// map; a fetch that passes over the table lets it go. Both answer their rows.
TEST_F(ReadWithoutMapTest, AFetchThroughAnIndexKeepsTheMapAndAPassLetsItGo) {
    constexpr int kAuthors = 1100;
    ASSERT_NO_FATAL_FAILURE(saveAuthors(kAuthors, true));
    auto s = openStack(storePath(), makeLibraryModel());
    SQLiteConnection& connection = s.coordinator->store()->connection();
    platform::NSFetchRequest byName("Author");
    byName.setPredicate(platform::NSPredicate::predicateWithFormat("name == %@", {platform::Value("A7")}));
    const auto author = s.context->executeFetchRequest(byName, nullptr);
    ASSERT_TRUE(author && author->size() == 1u);
    struct Case {
        const char* name;
        const char* entity;
        std::shared_ptr<const platform::NSPredicate> predicate;
        size_t rows;
        bool mapLetGo;
    };
    const std::vector<Case> cases = {
        {"an indexed column", "Author",
         platform::NSPredicate::predicateWithFormat("name == %@", {platform::Value("A1099")}), 1, false},
        {"an indexed column among other terms", "Author",
         platform::NSPredicate::predicateWithFormat("name BEGINSWITH %@ AND name == %@",
                                                    {platform::Value("A"), platform::Value("A5")}),
         1, false},
        {"a to-one relationship", "Book",
         platform::NSPredicate::predicateWithFormat("author == %@", {author->front()}), 1, false},
        {"a pass over the table", "Author",
         platform::NSPredicate::predicateWithFormat("name BEGINSWITH %@", {platform::Value("A10")}), 111, true},
        {"an indexed column ignoring case", "Author",
         platform::NSPredicate::predicateWithFormat("name ==[c] %@", {platform::Value("a7")}), 1, true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(connection.execute("SELECT 1", 0, "select", nullptr));  // the map may come back
        platform::NSFetchRequest request(c.entity);
        request.setPredicate(c.predicate);
        const auto found = s.context->executeFetchRequest(request, nullptr);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->size(), c.rows) << c.name;
        EXPECT_EQ(connection.mapLetGo(), c.mapLetGo) << c.name;
        EXPECT_EQ(connection.readMapBytes(), SQLiteConnection::kReadMapBytes) << c.name;
    }
}

}  // namespace
}  // namespace kestrin::test
