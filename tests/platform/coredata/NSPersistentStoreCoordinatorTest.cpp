/*
 * Drives the SQLite-backed store coordinator against real files. A test opens a stack on the
 * fixture's store path, changes objects through its context, and then looks at the same file
 * through a new stack or through a plain SQLite connection. That second connection shows schema,
 * statistics and locks that the context does not expose, and it can also act as a competing
 * writer. Braces around a stack or a connection matter: they decide when it is closed, and several
 * checks hold only after that. Where a save to a file fails, the tests check the reported error
 * and then what the file holds.
 */
#include "platform/coredata/NSPersistentStoreCoordinator.h"

#include <sqlite3.h>

#include <fstream>
#include <tuple>

#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/SQLiteConnection.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::Value;

// A second, plain SQLite connection on the same file, as another process would have.
class RawDatabase {
public:
    // No busy timeout is set on this handle, so a statement that meets a lock held by a store
    // fails at once instead of waiting.
    explicit RawDatabase(const std::filesystem::path& path) { sqlite3_open(path.c_str(), &db_); }
    ~RawDatabase() { sqlite3_close(db_); }
    bool exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
    // Gives the first column of each row as text. A query that cannot be prepared leaves st null
    // and yields an empty vector, just like one without rows, so asking a table that does not
    // exist yet reads as "nothing there".
    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            // sqlite3_column_text returns a null pointer for SQL NULL, from which no std::string
            // may be built; the marker also keeps NULL apart from an empty string.
            out.emplace_back(t ? t : "<null>");
        }
        // Finalizing ends the read and so lets go of its shared lock. On a null statement it does
        // nothing, so the failed prepare needs no branch.
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

class NSPersistentStoreCoordinatorTest : public CoreDataTest {
protected:
    // The stack is a local, so callers go on from a file and not from live objects. An empty list
    // inserts nothing but still opens the store, which is enough to have the tables made. The
    // function is void because gtest's ASSERT macros return from the function they stand in.
    void saveAuthors(const std::vector<std::string>& names) {
        auto s = openStack(storePath(), makeLibraryModel());
        for (const auto& n : names) s.context->insertNewObjectForEntityForName("Author")->setValue(n, "name");
        ASSERT_TRUE(s.context->save());
    }
    // Reads through a new stack, so the answer comes from the file and not from a context that
    // still holds unsaved changes. The sort by name makes the result independent of insertion
    // order: "Fresh" saved after "Kept" still comes first.
    std::vector<std::string> storedAuthors() {
        auto s = openStack(storePath(), makeLibraryModel());
        return names(fetch(*s.context, "Author", {}, {}, {{"name", true}}), "name");
    }
};

// A store closed after queries that went through an index keeps the planner's
// statistics of that table, so later opens choose between index and scan
// knowing the table; a store held by another connection closes all the same.
TEST_F(NSPersistentStoreCoordinatorTest, ClosingKeepsPlannerStatisticsWithoutWaiting) {
    saveAuthors({"Ada", "Bo"});
    {
        auto s = openStack(storePath(), makeLibraryModel());
        EXPECT_EQ(fetch(*s.context, "Author", "name == 'Ada'").size(), 1u);
    }
    // Looked at only after the scope above has ended, since the statistics are written by the
    // close.
    RawDatabase raw(storePath());
    EXPECT_FALSE(raw.column("SELECT tbl FROM sqlite_stat1 WHERE tbl = 'Author'").empty());

    {
        auto s = openStack(storePath(), makeLibraryModel());
        EXPECT_EQ(fetch(*s.context, "Author", "name == 'Bo'").size(), 1u);
        // Taken while the store is still open, so its close at the brace runs against a locked
        // file. The lock is granted only if the fetch above has finished its statement, as a
        // pending read would hold a shared lock.
        ASSERT_TRUE(raw.exec("BEGIN EXCLUSIVE"));
    }
    // With a rollback journal an exclusive lock shuts out readers too, so it has to go before
    // storedAuthors() opens the file.
    ASSERT_TRUE(raw.exec("ROLLBACK"));
    EXPECT_EQ(storedAuthors(), (std::vector<std::string>{"Ada", "Bo"}));
}

// A process that ends without closing its stores asks for their planner
// statistics first: the open store's table queried through an index gets
// them while the store stays open and usable, and a store closed before is
// out of the list of open ones (the sanitizers see a connection let go).
TEST_F(NSPersistentStoreCoordinatorTest, OpenStoresKeepPlannerStatisticsForAProcessThatEndsWithoutClosingThem) {
    saveAuthors({"Ada", "Bo"});
    { auto closedBefore = openStack(storePath(), makeLibraryModel()); }
    auto s = openStack(storePath(), makeLibraryModel());
    EXPECT_EQ(fetch(*s.context, "Author", "name == 'Ada'").size(), 1u);
    RawDatabase raw(storePath());
    const std::string statistics = "SELECT tbl FROM sqlite_stat1 WHERE tbl = 'Author'";
    // Shows that neither the saves nor the fetch on the open store wrote statistics, so the row
    // found after the next call is owed to that call. A missing sqlite_stat1 table counts as empty
    // here.
    EXPECT_TRUE(raw.column(statistics).empty());
    platform::SQLiteConnection::optimizeOpenConnections();
    EXPECT_FALSE(raw.column(statistics).empty());
    EXPECT_EQ(fetch(*s.context, "Author", "name == 'Bo'").size(), 1u);
}

TEST_F(NSPersistentStoreCoordinatorTest, CreatesTheSchemaWithForeignKeysAndRollbackJournal) {
    saveAuthors({"Ada"});
    EXPECT_FALSE(std::filesystem::exists(storePath().string() + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(storePath().string() + "-journal"));  // deleted after each commit
    RawDatabase raw(storePath());
    // WAL mode is recorded in the database file and any connection would report it, so "delete" on
    // this separate handle shows that the store did not switch the file over.
    EXPECT_EQ(raw.column("PRAGMA journal_mode"), std::vector<std::string>{"delete"});
    // In cid order, which is the order of the table's columns: key, attributes, then the to-one
    // relationship. A table that gained isbn by migration has it after author instead.
    EXPECT_EQ(raw.column("SELECT name FROM pragma_table_info('Book') ORDER BY cid"),
              (std::vector<std::string>{"Z_PK", "title", "order", "isbn", "author"}));
    // Book.author follows Author.books (Cascade); Author.publisher follows
    // Publisher.authors (Deny: refused before writing, checked at commit).
    EXPECT_EQ(raw.column("SELECT \"table\" || ':' || on_delete FROM pragma_foreign_key_list('Book')"),
              std::vector<std::string>{"Author:CASCADE"});
    // Sorted by the referencing column, whose name is quoted because FROM is an SQL keyword. The
    // NO ACTION row is the one for publisher.
    EXPECT_EQ(raw.column("SELECT on_delete FROM pragma_foreign_key_list('Author') ORDER BY \"from\""),
              (std::vector<std::string>{"SET NULL", "NO ACTION"}));
    EXPECT_TRUE(raw.column("SELECT * FROM pragma_foreign_key_list('Note')").empty());  // no inverse
    // In LIKE an underscore matches any one character, so this pattern is only a coarse filter;
    // the exact names are looked up below.
    auto indexes = raw.column("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'Z_%'");
    EXPECT_NE(std::find(indexes.begin(), indexes.end(), "Z_Author_I_name"), indexes.end());
    EXPECT_NE(std::find(indexes.begin(), indexes.end(), "Z_Book_R_author"), indexes.end());
}

TEST_F(NSPersistentStoreCoordinatorTest, OlderStoreOpensUnderTheNewerModelWithRowsIntact) {
    {
        auto s = openStack(storePath(), makeLibraryModel(false));  // no Book.isbn, no Review
        auto ada = s.context->insertNewObjectForEntityForName("Author");
        ada->setValue("Ada", "name");
        auto book = s.context->insertNewObjectForEntityForName("Book");
        book->setValue("Old", "title");
        book->setObjectForRelationship(ada, "author");
        ASSERT_TRUE(s.context->save());
    }
    // Without the migration options the older store is refused.
    {
        platform::NSPersistentStoreCoordinator coordinator(makeLibraryModel());
        platform::Error error;
        EXPECT_FALSE(
            coordinator.addPersistentStoreWithType(platform::NSSQLiteStoreType, "", storePath(), Value(), &error));
        EXPECT_EQ(error.code, platform::NSPersistentStoreIncompatibleVersionHashError);
        // A refused store must not stay half attached to the coordinator.
        EXPECT_FALSE(coordinator.hasPersistentStore());
    }
    auto s = openStack(storePath(), makeLibraryModel());
    auto books = fetch(*s.context, "Book");
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0]->valueForKey("title"), Value("Old"));
    EXPECT_TRUE(books[0]->valueForKey("isbn").isNull());  // a new attribute reads as nil
    EXPECT_EQ(books[0]->valueForKeyPath("author.name"), Value("Ada"));
    // In SQL "= NULL" matches no row, so a comparison with nil has to become a null test to find
    // this book.
    EXPECT_EQ(fetch(*s.context, "Book", "isbn == nil").size(), 1u);
    books[0]->setValue("123", "isbn");
    // Review is an entity the older model lacks, so saving one shows that its table was added
    // along with the isbn column.
    s.context->insertNewObjectForEntityForName("Review")->setValue(5, "stars");
    ASSERT_TRUE(s.context->save());
    // New objects do not take the keys of the old rows.
    EXPECT_GT(s.context->insertNewObjectForEntityForName("Book")->objectID().primaryKey,
              books[0]->objectID().primaryKey);

    // The Book inserted just above is not saved, and this second stack reads only what was
    // committed.
    auto again = openStack(storePath(), makeLibraryModel());
    EXPECT_EQ(fetch(*again.context, "Book", "isbn == '123'").size(), 1u);
    EXPECT_EQ(fetch(*again.context, "Review").size(), 1u);
}

// A table is checked for the model's columns whatever statement made it: one
// as the model makes it is left alone, one made otherwise keeps its statement
// when it has every column and gets the missing ones when it may be migrated.
TEST_F(NSPersistentStoreCoordinatorTest, ExistingTablesAreCheckedWhateverStatementMadeThem) {
    const std::vector<std::string> allColumns{"Z_PK", "title", "order", "isbn", "author"};
    struct Case {
        const char* name;
        const char* book;  // the statement that makes the Book table; none: the model's
        bool migrate;
        bool opens;
        std::vector<std::string> columns;
        bool statementKept;
    };
    // SQLite ignores case in identifiers, so the lower-case table lacks nothing and keeps both its
    // statement and its spelling. In the third case isbn is missing and is added at the end,
    // giving author before isbn, and the stored statement changes. The fourth has the same table
    // but no options, so opening fails and the four columns stay as they were.
    const std::vector<Case> cases = {
        {"the model's", nullptr, true, true, allColumns, true},
        {"another with every column",
         "create table book (z_pk integer primary key, TITLE text, \"order\" real, isbn text, author integer)", true,
         true, {"z_pk", "TITLE", "order", "isbn", "author"}, true},
        {"another without isbn", "CREATE TABLE Book (Z_PK INTEGER PRIMARY KEY, title TEXT, \"order\" REAL, author INTEGER)",
         true, true, {"Z_PK", "title", "order", "author", "isbn"}, false},
        {"another without isbn, not migrated",
         "CREATE TABLE Book (Z_PK INTEGER PRIMARY KEY, title TEXT, \"order\" REAL, author INTEGER)", false, false,
         {"Z_PK", "title", "order", "author"}, true},
    };
    for (const auto& c : cases) {
        // Each case needs a new file. The coordinator and connections of the previous round are
        // locals of the loop body and are gone by now.
        std::filesystem::remove(storePath());
        saveAuthors({"Ada"});
        std::string before;
        {
            RawDatabase raw(storePath());
            if (c.book) {
                ASSERT_TRUE(raw.exec("DROP TABLE Book") && raw.exec(c.book)) << c.name;
            }
            // NOCASE because one case names its table "book". at(0) throws if there is no such
            // table, where [0] would read past the end.
            before = raw.column("SELECT sql FROM sqlite_master WHERE name = 'Book' COLLATE NOCASE").at(0);
        }
        Value options = storeOptions();
        if (!c.migrate) options = Value();
        platform::NSPersistentStoreCoordinator coordinator(makeLibraryModel());
        platform::Error error;
        EXPECT_EQ(coordinator.addPersistentStoreWithType(platform::NSSQLiteStoreType, "", storePath(), options, &error),
                  c.opens)
            << c.name << ": " << error.localizedDescription();
        if (!c.opens) {
            EXPECT_EQ(error.code, platform::NSPersistentStoreIncompatibleVersionHashError) << c.name;
        }
        RawDatabase raw(storePath());
        EXPECT_EQ(raw.column("SELECT name FROM pragma_table_info('Book') ORDER BY cid"), c.columns) << c.name;
        // SQLite rewrites the stored CREATE text when a column is added, so comparing it with the
        // earlier text tells whether the table was altered.
        EXPECT_EQ(raw.column("SELECT sql FROM sqlite_master WHERE name = 'Book' COLLATE NOCASE").at(0) == before,
                  c.statementKept)
            << c.name;
    }
}

// The highest key of each table is known when a store opens: the first new
// object of each entity takes the key after it.
TEST_F(NSPersistentStoreCoordinatorTest, NewObjectsTakeTheKeyAfterTheHighestOfTheirTable) {
    saveAuthors({});
    // Entity, highest key present, key expected next. A highest of 0 inserts no row, so Book's
    // table stays empty and its first key is 1. The numbers differ per table to show that the
    // count is not shared.
    const std::vector<std::tuple<const char*, int64_t, int64_t>> cases = {
        {"Author", 41, 42}, {"Publisher", 1000, 1001}, {"Review", 7, 8}, {"Book", 0, 1}, {"Child", 3, 4}};
    {
        // The rows go in before the stack opens, because the highest keys are taken at opening.
        RawDatabase raw(storePath());
        for (const auto& [entity, highest, next] : cases) {
            if (highest) {
                ASSERT_TRUE(raw.exec("INSERT INTO " + std::string(entity) + " (Z_PK) VALUES (" +
                                     std::to_string(highest) + ")"));
            }
        }
    }
    auto s = openStack(storePath(), makeLibraryModel());
    // Nothing is saved here: the key is given at insertion.
    for (const auto& [entity, highest, next] : cases)
        EXPECT_EQ(s.context->insertNewObjectForEntityForName(entity)->objectID().primaryKey, next) << entity;
}

TEST_F(NSPersistentStoreCoordinatorTest, FailedSaveOnAReadOnlyStoreLosesNothing) {
    saveAuthors({"Saved"});
    Value options = storeOptions();
    options.set(platform::NSReadOnlyPersistentStoreOption, true);
    auto s = openStack(storePath(), makeLibraryModel(), options);
    EXPECT_EQ(names(fetch(*s.context, "Author"), "name"), std::vector<std::string>{"Saved"});
    auto extra = s.context->insertNewObjectForEntityForName("Author");
    extra->setValue("Unsaved", "name");
    // With the insert above, this update leaves both kinds of change pending, and neither may
    // reach the file.
    fetch(*s.context, "Author", "name == 'Saved'").at(0)->setValue(2.0, "rating");

    platform::Error error;
    EXPECT_FALSE(s.context->save(&error));
    EXPECT_EQ(error.domain, platform::NSCocoaErrorDomain);
    EXPECT_EQ(error.code, platform::NSPersistentStoreSaveError);
    // Extended SQLite codes keep the primary code in the low byte. SQLITE_READONLY_DBMOVED is
    // 1032, and 1032 & 0xFF is 8, which is SQLITE_READONLY.
    EXPECT_EQ(error.userInfo[platform::NSSQLiteErrorDomain].integerOr() & 0xFF, SQLITE_READONLY);
    // The context keeps its changes; the file keeps what it had.
    EXPECT_TRUE(s.context->hasChanges());
    EXPECT_TRUE(extra->isInserted());
    EXPECT_EQ(storedAuthors(), std::vector<std::string>{"Saved"});
    // The temporary stack lives to the end of the full expression, so its context outlasts the
    // fetch. A nil rating shows that the 2.0 was not written.
    EXPECT_TRUE(fetch(*openStack(storePath(), makeLibraryModel()).context, "Author", "rating == nil").size() == 1);
}

TEST_F(NSPersistentStoreCoordinatorTest, SaveBlockedByAnotherWriterFailsThenSucceeds) {
    saveAuthors({"A"});
    Value options = storeOptions();
    // The lock below is released by this same thread after the save returns, so waiting for it
    // could not help; a zero timeout makes the save give up at once.
    options.set(platform::NSPersistentStoreTimeoutOption, 0.0);
    auto s = openStack(storePath(), makeLibraryModel(), options);
    s.context->insertNewObjectForEntityForName("Author")->setValue("B", "name");

    RawDatabase other(storePath());
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    platform::Error error;
    EXPECT_FALSE(s.context->save(&error));
    EXPECT_EQ(error.userInfo[platform::NSSQLiteErrorDomain].integerOr() & 0xFF, SQLITE_BUSY);
    EXPECT_TRUE(s.context->hasChanges());
    ASSERT_TRUE(other.exec("COMMIT"));

    // The retry uses the object still pending from the failed save, without inserting it again,
    // and "B" ends up in the file once.
    EXPECT_TRUE(s.context->save(&error)) << error.localizedDescription();
    EXPECT_EQ(storedAuthors(), (std::vector<std::string>{"A", "B"}));
}

// A failure in the middle of the writes (here a trigger standing for a full
// disk) leaves none of the save in the file.
TEST_F(NSPersistentStoreCoordinatorTest, FailureMidSaveWritesNothingOfIt) {
    saveAuthors({"Kept"});
    {
        RawDatabase raw(storePath());
        // A trigger lives in the database file, so it also fires for the store's own connection.
        // The WHEN clause limits it to one title, which lets the later retry pass with the trigger
        // still in place.
        ASSERT_TRUE(
            raw.exec("CREATE TRIGGER boom BEFORE INSERT ON Book WHEN NEW.title = 'boom' "
                     "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    }
    auto s = openStack(storePath(), makeLibraryModel());
    auto kept = fetch(*s.context, "Author").at(0);
    // An update, a good insert and a failing insert share one save. Whatever order they are
    // written in, neither the rating nor "Fresh" may remain.
    kept->setValue(5.0, "rating");
    auto fresh = s.context->insertNewObjectForEntityForName("Author");
    fresh->setValue("Fresh", "name");
    auto book = s.context->insertNewObjectForEntityForName("Book");
    book->setValue("boom", "title");
    book->setObjectForRelationship(fresh, "author");

    platform::Error error;
    EXPECT_FALSE(s.context->save(&error));
    EXPECT_NE(error.localizedDescription().find("disk full"), std::string::npos);
    EXPECT_EQ(storedAuthors(), std::vector<std::string>{"Kept"});
    EXPECT_TRUE(fetch(*openStack(storePath(), makeLibraryModel()).context, "Author", "rating == 5").empty());
    // The two are fresh and book; kept is a changed object, not an inserted one.
    EXPECT_EQ(s.context->insertedObjects().size(), 2u);

    book->setValue("fine", "title");
    EXPECT_TRUE(s.context->save(&error)) << error.localizedDescription();
    EXPECT_EQ(storedAuthors(), (std::vector<std::string>{"Fresh", "Kept"}));
}

TEST_F(NSPersistentStoreCoordinatorTest, AFileThatIsNotADatabaseIsAnError) {
    {
        std::ofstream out(storePath(), std::ios::binary);
        // Longer than SQLite's 100-byte header but without its signature, so reading it gives
        // SQLITE_NOTADB. An empty file would not do, as SQLite takes that for a new database.
        out << std::string(4096, 'x');
    }
    platform::NSPersistentStoreCoordinator coordinator(makeLibraryModel());
    platform::Error error;
    EXPECT_FALSE(
        coordinator.addPersistentStoreWithType(platform::NSSQLiteStoreType, "", storePath(), storeOptions(), &error));
    EXPECT_EQ(error.code, platform::NSPersistentStoreOpenError);
    EXPECT_EQ(error.userInfo[platform::NSSQLiteErrorDomain].integerOr(), SQLITE_NOTADB);
    // Nothing was written over the file.
    EXPECT_EQ(std::filesystem::file_size(storePath()), 4096u);
}

TEST_F(NSPersistentStoreCoordinatorTest, CoordinatorWithoutStoreFetchesNothingAndCannotSave) {
    auto coordinator = std::make_shared<platform::NSPersistentStoreCoordinator>(makeLibraryModel());
    platform::Error error;
    // SQLite creates a missing file but not missing directories, so this open fails and the
    // coordinator is left without a store.
    EXPECT_FALSE(coordinator->addPersistentStoreWithType(
        platform::NSSQLiteStoreType, "", root() / "missing" / "dir" / "x.sqlite", storeOptions(), &error));
    auto context =
        std::make_shared<platform::NSManagedObjectContext>(platform::NSManagedObjectContextConcurrencyType::MainQueue);
    context->setPersistentStoreCoordinator(coordinator);
    EXPECT_TRUE(fetch(*context, "Author").empty());
    platform::NSFetchRequest count("Author");
    EXPECT_EQ(context->countForFetchRequest(count), 0u);
    context->insertNewObjectForEntityForName("Author")->setValue("A", "name");
    EXPECT_EQ(fetch(*context, "Author").size(), 1u);  // unsaved objects still count
    EXPECT_FALSE(context->save(&error));
    EXPECT_EQ(error.code, platform::NSPersistentStoreSaveError);
}

TEST_F(NSPersistentStoreCoordinatorTest, RefusesBadOptionsAndSecondStores) {
    platform::Error error;
    {
        platform::NSPersistentStoreCoordinator c(makeLibraryModel());
        EXPECT_FALSE(c.addPersistentStoreWithType("Binary", "", storePath(), storeOptions(), &error));
        EXPECT_EQ(error.code, platform::NSPersistentStoreInvalidTypeError);
    }
    for (const char* bad : {"DELETE; DROP TABLE Author", "wal2", ""}) {
        platform::NSPersistentStoreCoordinator c(makeLibraryModel());
        Value options = storeOptions();
        Value pragmas;
        pragmas.set("journal_mode", bad);
        options.set(platform::NSSQLitePragmasOption, pragmas);
        EXPECT_FALSE(c.addPersistentStoreWithType(platform::NSSQLiteStoreType, "", storePath(), options, &error))
            << bad;
    }
    platform::NSPersistentStoreCoordinator c(makeLibraryModel());
    ASSERT_TRUE(c.addPersistentStoreWithType(platform::NSSQLiteStoreType, "", storePath(), storeOptions(), &error));
    EXPECT_EQ(c.storePath(), storePath());
    // A different path from the first, so the refusal comes from the coordinator already having a
    // store and not from a file opened twice.
    EXPECT_FALSE(c.addPersistentStoreWithType(platform::NSSQLiteStoreType, "", storePath("other.sqlite"),
                                              storeOptions(), &error));
}

}  // namespace
}  // namespace kestrin::test
