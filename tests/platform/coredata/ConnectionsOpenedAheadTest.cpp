// Database files opened ahead of the stores that use them: taken once by the
// opening of the same file, never in place of another file.
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/coredata/SQLiteConnection.h"
#include "platform/coredata/SQLiteConnectionsOpenedAhead.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::SQLiteConnection;
using platform::SQLiteConnectionsOpenedAhead;

class ConnectionsOpenedAheadTest : public CoreDataTest {
protected:
    void TearDown() override {
        SQLiteConnectionsOpenedAhead::closeAll();
        CoreDataTest::TearDown();
    }

    // Runs SQL on a connection of its own, as another part of the app would.
    static void run(const std::filesystem::path& path, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }

    // A database whose table holds `rows` rows.
    static void makeDatabase(const std::filesystem::path& path, int rows) {
        run(path, "CREATE TABLE t(x)");
        for (int i = 0; i < rows; ++i) run(path, "INSERT INTO t VALUES (" + std::to_string(i) + ")");
    }

    static long long rowsThrough(SQLiteConnection& connection) {
        platform::Error error;
        auto statement = connection.statement("SELECT count(*) FROM t", &error);
        if (!statement) return -1;
        platform::SQLiteStatement::Use use(statement);
        return sqlite3_step(use.get()) == SQLITE_ROW ? sqlite3_column_int64(use.get(), 0) : -1;
    }
};

TEST_F(ConnectionsOpenedAheadTest, TheOpeningOfTheFileTakesItOnceAndReadsWhatOthersWroteMeanwhile) {
    const auto path = storePath();
    makeDatabase(path, 3);
    SQLiteConnectionsOpenedAhead::open({path});
    // An idle connection held ahead locks nothing: another one writes.
    run(path, "INSERT INTO t VALUES (10); INSERT INTO t VALUES (11)");

    // A read-only opening makes its own connection.
    platform::Error error;
    auto reader = SQLiteConnection::open(path, true, &error);
    ASSERT_TRUE(reader) << error.localizedDescription();
    EXPECT_EQ(rowsThrough(*reader), 5);

    auto taken = SQLiteConnection::open(path, false, &error, false);
    ASSERT_TRUE(taken) << error.localizedDescription();
    EXPECT_EQ(rowsThrough(*taken), 5);
    EXPECT_FALSE(SQLiteConnectionsOpenedAhead::take(path)) << "taken twice";
}

TEST_F(ConnectionsOpenedAheadTest, OnlyTheFileOpenedAheadIsGivenAndNothingIsMadeOrKeptForOthers) {
    struct Case {
        const char* name;
        // What the file is before it is opened ahead.
        std::function<void(const std::filesystem::path&)> before;
        // What happens to it between the opening ahead and the opening.
        std::function<void(const std::filesystem::path&)> meanwhile;
        // Rows read through the opening; -1: the opening fails.
        long long rows;
    };
    const std::vector<Case> cases = {
        {"replaced by another database", [](const auto& path) { makeDatabase(path, 3); },
         [](const auto& path) {
             const auto other = path.string() + ".new";
             makeDatabase(other, 7);
             std::filesystem::rename(other, path);
         },
         7},
        {"removed", [](const auto& path) { makeDatabase(path, 3); },
         [](const auto& path) { std::filesystem::remove(path); }, -1},
        {"missing", [](const auto&) {}, [](const auto&) {}, -1},
        {"not a database", [](const auto& path) { std::ofstream(path) << std::string(8192, 'x'); },
         [](const auto&) {}, -1},
        {"closed unused", [](const auto& path) { makeDatabase(path, 3); },
         [](const auto&) { SQLiteConnectionsOpenedAhead::closeAll(); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = storePath(std::string(c.name) + ".sqlite");
        c.before(path);
        const bool existed = std::filesystem::exists(path);
        SQLiteConnectionsOpenedAhead::open({path});
        EXPECT_EQ(std::filesystem::exists(path), existed) << "the opening ahead made or removed the file";
        c.meanwhile(path);
        EXPECT_FALSE(SQLiteConnectionsOpenedAhead::take(path)) << "a connection was held";
        // The opening reads the file as it is now.
        platform::Error error;
        auto connection = SQLiteConnection::open(path, false, &error, false);
        EXPECT_EQ(connection ? rowsThrough(*connection) : -1, c.rows);
    }
}

}  // namespace
}  // namespace kestrin::test
