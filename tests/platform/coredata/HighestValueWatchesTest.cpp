/*
 * Checks that the highest value a context reports stays right while books change through that
 * context, through a second context on the same coordinator, through another stack or through a
 * bare SQLite connection. The tests ask once before changing anything, so that later answers have
 * to follow the change, and compare with known numbers or with a fresh read of the matching books.
 * The last test goes one level down: it takes the stamp of the store's connection before and after
 * a change and sets it against SQLite's own counters.
 */
#include "platform/coredata/HighestValueWatches.h"

#include <sqlite3.h>

#include <functional>
#include <random>

#include "platform/coredata/SQLiteConnection.h"
#include "platform/coredata/SQLiteStore.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::NSFetchRequest;
using platform::NSManagedObject;
using platform::NSManagedObjectContext;
using platform::NSPredicate;
using platform::Value;

// The highest "order" of the books of one title, asked through the context
// (kept and followed) and read afresh from every matching object (the
// second implementation it is checked against).
class HighestValueWatchesTest : public CoreDataTest {
protected:
    static NSFetchRequest booksTitled(const std::string& title) {
        NSFetchRequest request("Book");
        request.setPredicate(NSPredicate::predicateWithFormat("title==%@", {Value(title)}));
        return request;
    }
    static std::optional<double> asked(NSManagedObjectContext& context, const std::string& title) {
        // Starts empty, so a call that fails or finds no value comes back as nullopt; the EXPECT
        // below tells the two apart.
        std::optional<double> highest;
        platform::Error error;
        EXPECT_TRUE(context.highestValue(booksTitled(title), "order", highest, &error)) << error.localizedDescription();
        return highest;
    }
    static std::optional<double> readAfresh(NSManagedObjectContext& context, const std::string& title) {
        std::optional<double> highest;
        // An unsorted fetch of all matches, so neither sorting nor a limit plays a part in the
        // check. Books without an order are skipped, and if none has one the result stays empty.
        for (const auto& book : fetch(context, "Book", "title==%@", {Value(title)}))
            if (auto value = book->valueForKey("order").real(); value && (!highest || *value > *highest))
                highest = value;
        return highest;
    }
};

TEST_F(HighestValueWatchesTest, FollowsWritesThatRaiseLowerOrMoveTheHolder) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto& c = *s.context;
    // Asked before any book exists, so the writes below meet a question that has already been
    // answered once.
    EXPECT_EQ(asked(c, "A"), std::nullopt);
    auto first = c.insertNewObjectForEntityForName("Book");
    first->setValue(std::string("A"), "title");
    EXPECT_EQ(asked(c, "A"), std::nullopt) << "a matching book without order has no value";
    first->setValue(3.5, "order");
    EXPECT_EQ(asked(c, "A"), 3.5);
    auto second = c.insertNewObjectForEntityForName("Book");
    // This book has the highest order but no title yet, so a write to "order" alone must not
    // change the answer for A.
    second->setValue(9.0, "order");
    EXPECT_EQ(asked(c, "A"), 3.5) << "not matching yet";
    second->setValue(std::string("A"), "title");
    EXPECT_EQ(asked(c, "A"), 9.0) << "matching now, and higher";
    // The order falls from 9.0 to 1.0, so the lead has to pass back to the first book with 3.5, a
    // value that this write does not mention.
    second->setValue(1.0, "order");
    EXPECT_EQ(asked(c, "A"), 3.5) << "the holder went lower";
    // Changes two answers at once: A is left with the 1.0 of the second book, and B gains 3.5.
    first->setValue(std::string("B"), "title");
    EXPECT_EQ(asked(c, "A"), 1.0) << "the holder stopped matching";
    EXPECT_EQ(asked(c, "B"), 3.5);
    c.deleteObject(second);
    EXPECT_EQ(asked(c, "A"), std::nullopt) << "the holder was deleted";
}

TEST_F(HighestValueWatchesTest, RandomChangesAnswerAsAFreshReadWould) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto& c = *s.context;
    // A second context on the same store.
    auto other = std::make_shared<NSManagedObjectContext>(platform::NSManagedObjectContextConcurrencyType::Confinement);
    // Both contexts use one coordinator, so what this one saves reaches the store without passing
    // through c.
    other->setPersistentStoreCoordinator(s.coordinator);

    std::mt19937 random(20261214);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::string titles[] = {"A", "B"};
    std::vector<std::shared_ptr<NSManagedObject>> books;
    for (int step = 0; step < 600; ++step) {
        const int action = pick(100);
        // The empty check comes first because the branches that pick a book take a remainder by
        // books.size().
        if (action < 25 || books.empty()) {
            auto book = c.insertNewObjectForEntityForName("Book");
            // About a quarter of the new books get no title and a quarter no order, so some match
            // neither question and some match without a value.
            if (pick(4)) book->setValue(titles[pick(2)], "title");
            if (pick(4)) book->setValue(static_cast<double>(pick(50)), "order");
            books.push_back(book);
        } else if (action < 55) {
            // About one time in six the order is cleared, which can take the lead away from a book
            // that still matches.
            books[static_cast<size_t>(pick(static_cast<int>(books.size())))]->setValue(
                pick(6) ? Value(static_cast<double>(pick(60))) : Value(), "order");
        } else if (action < 75) {
            // Moves a book between A, B and no title, so one write can lower one answer and raise
            // the other.
            books[static_cast<size_t>(pick(static_cast<int>(books.size())))]->setValue(
                pick(6) ? Value(titles[pick(2)]) : Value(), "title");
        } else if (action < 82) {
            c.deleteObject(books[static_cast<size_t>(pick(static_cast<int>(books.size())))]);
        } else if (action < 88) {
            ASSERT_TRUE(c.save());
        } else if (action < 91) {
            c.rollback();
        } else {
            // This book belongs to the other context and is not added to books, so later steps
            // leave it alone. Its order can reach 79, while c sets at most 59, so it can take the
            // lead from outside.
            auto book = other->insertNewObjectForEntityForName("Book");
            book->setValue(titles[pick(2)], "title");
            book->setValue(static_cast<double>(pick(80)), "order");
            ASSERT_TRUE(other->save());
        }
        // Books that no longer have a context are dropped, so the next step does not write to
        // them.
        std::erase_if(books, [](const auto& b) { return !b->hasManagedObjectContext(); });
        // Both titles are checked after every step, since a change to one title can affect the
        // other's answer. ASSERT ends the test at the first difference.
        for (const auto& title : titles)
            ASSERT_EQ(asked(c, title), readAfresh(c, title)) << "step " << step << ", title " << title;
    }
}

TEST_F(HighestValueWatchesTest, AWriteThroughAnotherConnectionIsSeen) {
    auto s = openStack(storePath(), makeLibraryModel());
    for (double order : {1.0, 2.0}) {
        auto book = s.context->insertNewObjectForEntityForName("Book");
        book->setValue(std::string("A"), "title");
        book->setValue(order, "order");
    }
    ASSERT_TRUE(s.context->save());
    // This question has to come before the other stack writes: it makes 2.0 the earlier answer
    // that the new value must replace.
    EXPECT_EQ(asked(*s.context, "A"), 2.0);
    auto elsewhere = openStack(storePath(), makeLibraryModel());
    // Picks the lower of the two books and raises it from 1.0 to 9.0, so the holder changes
    // without any write through the first context.
    auto lower = fetch(*elsewhere.context, "Book", "order==%@", {Value(1.0)});
    ASSERT_EQ(lower.size(), 1u);
    lower.front()->setValue(9.0, "order");
    ASSERT_TRUE(elsewhere.context->save());
    EXPECT_EQ(asked(*s.context, "A"), 9.0);
}

TEST_F(HighestValueWatchesTest, PredicatesThroughRelationshipsAreReadEachTime) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto& c = *s.context;
    auto author = c.insertNewObjectForEntityForName("Author");
    author->setValue(std::string("Ada"), "name");
    auto book = c.insertNewObjectForEntityForName("Book");
    book->setValue(4.0, "order");
    book->setObjectForRelationship(author, "author");
    NSFetchRequest request("Book");
    // The predicate depends on a row of Author, so the answer can change while no Book is written.
    request.setPredicate(NSPredicate::predicateWithFormat("author.name==%@", {Value("Ada")}));
    std::optional<double> highest;
    ASSERT_TRUE(c.highestValue(request, "order", highest));
    EXPECT_EQ(highest, 4.0);
    author->setValue(std::string("Bea"), "name");
    // highest still holds 4.0 from the first call, so the check below also shows that a call
    // without a match empties it.
    ASSERT_TRUE(c.highestValue(request, "order", highest));
    EXPECT_EQ(highest, std::nullopt) << "a write to the related object changes the answer";
}

// A connection of its own to a store file, through the bare SQLite API.
class BareConnection {
public:
    // The result of opening is not looked at here; a failed open shows in the first run(), which
    // expects SQLITE_OK.
    explicit BareConnection(const std::filesystem::path& path) { sqlite3_open(path.c_str(), &db_); }
    // Closing rolls back a transaction that is still open and releases the file locks. The end of
    // the stamp test relies on this.
    ~BareConnection() { sqlite3_close(db_); }
    // A copy would hold the same handle, and both destructors would close it.
    BareConnection(const BareConnection&) = delete;
    BareConnection& operator=(const BareConnection&) = delete;
    // ASSERT returns only from run(), which must therefore be void; the calling test carries on
    // with the failure recorded.
    void run(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

private:
    sqlite3* db_ = nullptr;
};

// SQLite's own answer to what the store stamp stands for: the connection's
// row changes and its data version, read in a transaction of its own.
std::optional<std::pair<int64_t, int64_t>> dataVersionOf(platform::SQLiteConnection& connection) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection.handle(), "PRAGMA data_version", -1, &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    // Stays empty when the step gives no row, for example when another connection has the file
    // locked. Two numbers are needed because data_version moves for commits of other connections
    // but not for this connection's own, which total_changes64 counts.
    std::optional<std::pair<int64_t, int64_t>> version;
    if (sqlite3_step(statement) == SQLITE_ROW)
        version = std::pair{sqlite3_total_changes64(connection.handle()), sqlite3_column_int64(statement, 0)};
    // Finalized whether or not a row came, since an open statement would keep its read lock on the
    // file.
    sqlite3_finalize(statement);
    return version;
}

TEST_F(HighestValueWatchesTest, TheStampMovesWheneverTheDataVersionMoves) {
    using Stamp = platform::HighestValueWatches::Stamp;
    // What the second stamp is: the first one, a new one read from the file
    // header or from SQLite's data version, or none.
    enum class Second { Kept, FromHeader, FromDataVersion, None };
    struct Case {
        const char* name;
        const char* journal;
        // Done between the two stamps, with the store's context, a bare
        // connection and the store file.
        std::function<void(Stack&, BareConnection&, const std::filesystem::path&)> between;
        Second second;
    };
    // The lambda keeps only the pointer, so the SQL must outlive the cases; the string literals
    // passed below do.
    auto update = [](const char* sql) {
        return [sql](Stack&, BareConnection& bare, const std::filesystem::path&) { bare.run(sql); };
    };
    // What a bare connection leaves open lasts until it is destroyed, after the second stamp. The
    // write under way is thus still uncommitted when that stamp is taken, and the exclusive lock
    // is still held, so no stamp can be read.
    const Case cases[] = {
        {"nothing", "DELETE", [](Stack&, BareConnection&, const std::filesystem::path&) {}, Second::Kept},
        {"this context saves a row", "DELETE",
         [](Stack& s, BareConnection&, const std::filesystem::path&) {
             // SQLite's data_version does not move for this commit, as it is the store's own; the
             // change count does.
             s.context->insertNewObjectForEntityForName("Book")->setValue(5.0, "order");
             ASSERT_TRUE(s.context->save());
         },
         Second::FromHeader},
        {"another store on the file saves a change of the same size", "DELETE",
         [](Stack&, BareConnection&, const std::filesystem::path& path) {
             auto elsewhere = openStack(path, makeLibraryModel());
             auto books = fetch(*elsewhere.context, "Book");
             ASSERT_EQ(books.size(), 1u);
             // Replaces 1.0 with 2.0 in the one existing row, so the row count cannot give the
             // change away.
             books.front()->setValue(2.0, "order");
             ASSERT_TRUE(elsewhere.context->save());
         },
         Second::FromHeader},
        {"a bare connection commits", "DELETE", update("UPDATE bare SET x = x + 1"), Second::FromHeader},
        {"a bare connection's write is under way", "DELETE", update("BEGIN IMMEDIATE; UPDATE bare SET x = x + 1"),
         Second::FromDataVersion},
        {"a bare connection's write is rolled back", "DELETE",
         update("BEGIN IMMEDIATE; UPDATE bare SET x = x + 1; ROLLBACK"), Second::Kept},
        {"a bare connection keeps the file locked and writes twice", "DELETE",
         update("PRAGMA locking_mode = EXCLUSIVE; UPDATE bare SET x = x + 1; UPDATE bare SET x = x + 1"),
         Second::None},
        {"a write-ahead-log store: a bare connection commits", "WAL", update("UPDATE bare SET x = x + 1"),
         Second::FromDataVersion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // c is a reference into cases, so the subtraction gives its index. That keeps the paths
        // apart for cases with the same journal mode.
        const auto path = storePath(std::string("Stamp-") + c.journal + "-" + std::to_string(&c - cases) + ".sqlite");
        auto options = storeOptions();
        platform::Value pragmas;
        pragmas.set("journal_mode", c.journal);
        options.set(platform::NSSQLitePragmasOption, pragmas);
        options.set(platform::NSPersistentStoreTimeoutOption, 0.0);  // a locked file answers at once
        auto s = openStack(path, makeLibraryModel(), options);
        // Exactly one stored book, which the case with another store counts on when it fetches.
        s.context->insertNewObjectForEntityForName("Book")->setValue(1.0, "order");
        ASSERT_TRUE(s.context->save());
        auto& connection = s.coordinator->store()->connection();
        // Declared outside the inner scope because the final check compares with it after the bare
        // connection has closed.
        std::optional<Stamp> first;
        {
            BareConnection bare(path);
            // Creates and commits its own table before the first stamp, so that this setup does
            // not count as a change.
            bare.run("CREATE TABLE bare (x INTEGER); INSERT INTO bare VALUES (1)");
            first = platform::HighestValueWatches::stampOf(connection);
            const auto before = dataVersionOf(connection);
            ASSERT_TRUE(first && before);
            // In write-ahead-log mode commits go to a separate log and need not touch the header
            // of the main file, so there the stamp has to come from the data version.
            EXPECT_EQ(first->fromHeader, std::string(c.journal) == "DELETE");
            c.between(s, bare, path);
            const auto second = platform::HighestValueWatches::stampOf(connection);
            const auto after = dataVersionOf(connection);
            // Wherever SQLite sees a change (or cannot say), the stamp moves.
            if (after != before) {
                // Tested in one direction only: the stamp may also move when the version has not.
                // With a write under way nothing is committed, yet the stamp changes its source
                // and so differs.
                EXPECT_NE(second, first);
            }
            switch (c.second) {
            case Second::Kept:
                EXPECT_EQ(second, first);
                break;
            case Second::FromHeader:
            case Second::FromDataVersion:
                // Has to be an ASSERT, because the next lines dereference the stamp.
                ASSERT_TRUE(second);
                EXPECT_NE(*second, *first);
                EXPECT_EQ(second->fromHeader, c.second == Second::FromHeader);
                break;
            case Second::None:
                EXPECT_EQ(second, std::nullopt);
                break;
            }
        }
        // Once the bare connection is gone, its work is seen from the header.
        if (c.second != Second::None) continue;
        const auto settled = platform::HighestValueWatches::stampOf(connection);
        ASSERT_TRUE(settled);
        EXPECT_TRUE(settled->fromHeader);
        EXPECT_NE(*settled, *first);
    }
}

}  // namespace
}  // namespace kestrin::test
