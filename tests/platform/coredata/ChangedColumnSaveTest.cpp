/*
 * Checks that saving changed objects updates only the columns that changed, first as SQL text and
 * then through real database files. The fixture's helpers and the test bodies each open their own
 * stack on the same storePath(), so what one writes reaches another only through the file. A test
 * seeds rows with saveAuthors, edits and saves them through a second stack, then compares
 * storedAuthors, read by yet another, with the full expected rows, so a column wrongly overwritten
 * shows up as well as one not written.
 */
#include "platform/coredata/ChangedColumnStatements.h"

#include <sqlite3.h>

#include "platform/coredata/NSEntityDescription.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::Value;

class ChangedColumnSaveTest : public CoreDataTest {
protected:
    // Authors "A0".."A<n-1>", rating i, count 10 * i, each with one book.
    void saveAuthors(int count) {
        auto s = openStack(storePath(), makeLibraryModel());
        for (int i = 0; i < count; ++i) {
            auto a = s.context->insertNewObjectForEntityForName("Author");
            a->setValue("A" + std::to_string(i), "name");
            a->setValue(static_cast<double>(i), "rating");
            a->setValue(10 * i, "count");
            auto b = s.context->insertNewObjectForEntityForName("Book");
            b->setValue("B" + std::to_string(i), "title");
            b->setObjectForRelationship(a, "author");
        }
        // ASSERT_TRUE returns from the enclosing function on failure, so this helper has to stay
        // void.
        ASSERT_TRUE(s.context->save());
    }
    // "name rating count" of every stored author, by name, read by a fresh stack.
    std::vector<std::string> storedAuthors() {
        auto s = openStack(storePath(), makeLibraryModel());
        std::vector<std::string> out;
        // The sort makes the result comparable as a plain vector. The fallbacks keep a lost value
        // apart from a stored zero: author 0 really has rating 0 and count 0, while a null would
        // read as -1.
        for (const auto& a : fetch(*s.context, "Author", {}, {}, {{"name", true}}))
            out.push_back(a->valueForKey("name").stringOr("<nil>") + " " +
                          std::to_string(a->valueForKey("rating").realOr(-1)) + " " +
                          std::to_string(a->valueForKey("count").integerOr(-1)));
        return out;
    }
    // Formats like storedAuthors: std::to_string prints a double with six decimals, so
    // author("A0", 7.5, 0) is "A0 7.500000 0" on both sides.
    static std::string author(const std::string& name, double rating, int64_t count) {
        return name + " " + std::to_string(rating) + " " + std::to_string(count);
    }
};

TEST(ChangedColumnStatementsTest, TheStatementSetsOnlyTheChangedColumnsInLayoutOrder) {
    platform::SQLiteSchema::EntityLayout layout;
    layout.table = "\"T\"";
    layout.columns = {"\"a\"", "\"b\"", "\"r\""};
    // Flags match the layout's columns by position: {false, true, true} skips "a" and sets "b" and
    // "r". The key's placeholder comes after those of the columns, so it is bound last.
    const struct {
        std::vector<bool> changed;
        std::string sql;
    } cases[] = {
        {{true, false, false}, "UPDATE \"T\" SET \"a\" = ? WHERE Z_PK = ?"},
        {{false, true, true}, "UPDATE \"T\" SET \"b\" = ?, \"r\" = ? WHERE Z_PK = ?"},
        {{true, true, true}, "UPDATE \"T\" SET \"a\" = ?, \"b\" = ?, \"r\" = ? WHERE Z_PK = ?"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::ChangedColumnStatements::updateSQL(layout, c.changed), c.sql);
}

// Rows changing different columns in one save each keep the columns they did
// not change, and a changed foreign key moves the row.
TEST_F(ChangedColumnSaveTest, EachRowWritesItsChangesAndKeepsTheRest) {
    saveAuthors(4);
    {
        auto s = openStack(storePath(), makeLibraryModel());
        auto authors = fetch(*s.context, "Author", {}, {}, {{"name", true}});
        // Stops the test before the indexing below could run past the end.
        ASSERT_EQ(authors.size(), 4u);
        // Sorted by name, index i is author "Ai". The four rows change rating, count, name with
        // rating, and nothing in the end, so one save has to handle several sets of columns.
        authors[0]->setValue(7.5, "rating");
        authors[1]->setValue(99, "count");
        authors[2]->setValue("Z2", "name");
        authors[2]->setValue(0.5, "rating");
        authors[3]->setValue(1, "count");
        authors[3]->setValue(30, "count");  // back to what is stored: nothing to write
        auto book = fetch(*s.context, "Book", "title == 'B0'").at(0);
        book->setObjectForRelationship(authors[1], "author");
        platform::Error error;
        ASSERT_TRUE(s.context->save(&error)) << error.localizedDescription();
    }
    // The renamed author now sorts last, and its count is still 20, the 10 * 2 it was seeded with.
    EXPECT_EQ(storedAuthors(), (std::vector<std::string>{author("A0", 7.5, 0), author("A1", 1, 99),
                                                         author("A3", 3, 30), author("Z2", 0.5, 20)}));
    auto s = openStack(storePath(), makeLibraryModel());
    auto moved = fetch(*s.context, "Book", "author.name == 'A1'");
    EXPECT_EQ(names(moved, "title"), (std::vector<std::string>{"B0", "B1"}));
}

// A rollback between saves, and a second save of other columns, write from
// the state the context holds then.
TEST_F(ChangedColumnSaveTest, ARolledBackChangeIsNotWrittenByTheNextSave) {
    saveAuthors(2);
    auto s = openStack(storePath(), makeLibraryModel());
    auto authors = fetch(*s.context, "Author", {}, {}, {{"name", true}});
    authors[0]->setValue(5.0, "rating");
    ASSERT_TRUE(s.context->save());
    authors[0]->setValue(6.0, "rating");
    authors[1]->setValue(-1.0, "rating");
    // Has to bring A0 back to the 5 saved above, not to the 0 it was first loaded with.
    s.context->rollback();
    // Both rows now change a column other than rating, so a leftover of the undone edits would
    // show as 6 or -1 in the file.
    authors[0]->setValue(77, "count");
    authors[1]->setValue("B", "name");
    platform::Error error;
    ASSERT_TRUE(s.context->save(&error)) << error.localizedDescription();
    EXPECT_EQ(storedAuthors(), (std::vector<std::string>{author("A0", 5, 77), author("B", 1, 10)}));
}

// A row refused in the middle of the updates leaves none of the save in the
// file; the changes stay and save once the refusal is gone.
TEST_F(ChangedColumnSaveTest, AFailureMidSaveWritesNothingAndTheChangesSaveLater) {
    saveAuthors(3);
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(storePath().c_str(), &raw), SQLITE_OK);
        // The trigger is stored in the database file, so it also fires for the connection the
        // stack opens later. RAISE(ABORT) undoes just the failing statement and leaves the
        // transaction open, so earlier updates vanish only if the save rolls back as a whole.
        EXPECT_EQ(sqlite3_exec(raw,
                               "CREATE TRIGGER boom BEFORE UPDATE ON Author WHEN NEW.count = 13 "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    auto s = openStack(storePath(), makeLibraryModel());
    auto authors = fetch(*s.context, "Author", {}, {}, {{"name", true}});
    authors[0]->setValue(4.0, "rating");
    // Only this row meets the trigger's condition; the other two carry acceptable changes, so a
    // partly written save would show a rating of 4 or 8.
    authors[1]->setValue(13, "count");
    authors[2]->setValue(8.0, "rating");
    platform::Error error;
    EXPECT_FALSE(s.context->save(&error));
    EXPECT_NE(error.localizedDescription().find("disk full"), std::string::npos);
    const std::vector<std::string> before{author("A0", 0, 0), author("A1", 1, 10), author("A2", 2, 20)};
    EXPECT_EQ(storedAuthors(), before);
    EXPECT_TRUE(s.context->hasChanges());

    // The trigger is still in place, and 14 simply doesn't match it. The other two ratings aren't
    // set again, so 4 and 8 can reach the file only from the changes kept after the failed save.
    authors[1]->setValue(14, "count");
    ASSERT_TRUE(s.context->save(&error)) << error.localizedDescription();
    EXPECT_EQ(storedAuthors(),
              (std::vector<std::string>{author("A0", 4, 0), author("A1", 1, 14), author("A2", 8, 20)}));
}

}  // namespace
}  // namespace kestrin::test
