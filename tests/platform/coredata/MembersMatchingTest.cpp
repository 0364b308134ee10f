// Reading some members of a to-many relationship for many objects at once
// (membersMatching) must answer exactly what filtering each object's own
// relationship answers, unsaved changes included.
#include <algorithm>
#include <functional>

#include "platform/coredata/NSManagedObjectContext.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"
#include "tests/support/RunSQL.h"

namespace kestrin::test {
namespace {

using platform::NSManagedObject;
using platform::NSManagedObjectContext;
using platform::Value;
using Objects = std::vector<std::shared_ptr<NSManagedObject>>;

class MembersMatchingTest : public CoreDataTest {
protected:
    // Saves `authors` authors "A0".. each with books "A<i>-0", "A<i>-1", "A<i>-2"
    // (inserted in that order), and one author without books.
    void seed(int authors) {
        auto s = openStack(storePath(), makeLibraryModel());
        for (int a = 0; a < authors; ++a) {
            auto author = s.context->insertNewObjectForEntityForName("Author");
            ASSERT_TRUE(author->setValue("A" + std::to_string(a), "name"));
            for (int b = 0; b < 3; ++b) {
                auto book = s.context->insertNewObjectForEntityForName("Book");
                ASSERT_TRUE(book->setValue("A" + std::to_string(a) + "-" + std::to_string(b), "title"));
                ASSERT_TRUE(book->setObjectForRelationship(author, "author"));
            }
        }
        auto lonely = s.context->insertNewObjectForEntityForName("Author");
        ASSERT_TRUE(lonely->setValue("Lonely", "name"));
        ASSERT_TRUE(s.context->save());
    }

    // The same unsaved changes in any context: a book moves to another author,
    // a new book is added, a stored book is deleted and another retitled.
    static void change(NSManagedObjectContext& c) {
        auto a0 = fetch(c, "Author", "name == 'A0'").at(0);
        auto a1 = fetch(c, "Author", "name == 'A1'").at(0);
        ASSERT_TRUE(fetch(c, "Book", "title == 'A1-0'").at(0)->setObjectForRelationship(a0, "author"));
        auto fresh = c.insertNewObjectForEntityForName("Book");
        ASSERT_TRUE(fresh->setValue("A1-new", "title"));
        ASSERT_TRUE(fresh->setObjectForRelationship(a1, "author"));
        c.deleteObject(fetch(c, "Book", "title == 'A0-1'").at(0));
        ASSERT_TRUE(fetch(c, "Book", "title == 'A1-2'").at(0)->setValue("A1-0", "title"));
    }

    static Objects authors(NSManagedObjectContext& c) {
        return fetch(c, "Author", {}, {}, {platform::NSSortDescriptor("name", true)});
    }

    // Each author's book titles as its own relationship gives them, in a stack
    // of its own with the same changes.
    std::vector<std::vector<std::string>> expected(bool withChanges,
                                                   const std::function<bool(const NSManagedObject&)>& keep) {
        auto s = openStack(storePath(), makeLibraryModel());
        if (withChanges) change(*s.context);
        std::vector<std::vector<std::string>> titles;
        for (const auto& author : authors(*s.context)) {
            Objects kept;
            for (const auto& book : author->objectsForRelationship("books"))
                if (keep(*book)) kept.push_back(book);
            titles.push_back(names(kept, "title"));
        }
        return titles;
    }
};

// Few owners are read by key groups, many by one pass over the table.
const int kOwnerCounts[] = {3, 1100};

TEST_F(MembersMatchingTest, MatchingMembersEqualTheFilteredRelationship) {
    const std::vector<Value> titles = {Value("A0-0"), Value("A0-1"), Value("A1-0"), Value("A1-new"),
                                       Value("A1099-2")};
    auto keep = [&](const NSManagedObject& book) {
        return std::find(titles.begin(), titles.end(), book.valueForKey("title")) != titles.end();
    };
    for (int count : kOwnerCounts) {
        std::filesystem::remove(storePath());
        seed(count);
        for (bool withChanges : {false, true}) {
            const auto want = expected(withChanges, keep);
            auto s = openStack(storePath(), makeLibraryModel());
            if (withChanges) change(*s.context);
            auto owners = authors(*s.context);
            // One owner has read its relationship already: its members decide.
            owners.back()->objectsForRelationship("books");
            Objects list = owners;
            list.push_back(nullptr);
            const auto found = s.context->membersMatching(list, "books", "title", titles);
            ASSERT_EQ(found.size(), list.size());
            std::vector<std::vector<std::string>> got;
            for (size_t i = 0; i < owners.size(); ++i) got.push_back(names(found[i], "title"));
            EXPECT_EQ(got, want) << count << " authors, changes " << withChanges;
            EXPECT_TRUE(found.back().empty());
            // Only the matching members were read: the whole relationship is
            // still read in full (A0 keeps three books with or without the changes).
            EXPECT_EQ(owners.front()->objectsForRelationship("books").size(), 3u);
        }
    }
    auto s = openStack(storePath(), makeLibraryModel());
    auto owners = authors(*s.context);
    for (const auto& none : {s.context->membersMatching(owners, "books", "no such attribute", titles),
                             s.context->membersMatching(owners, "books", "title", {}),
                             s.context->membersMatching(owners, "publisher", "title", titles)})
        for (const auto& list : none) EXPECT_TRUE(list.empty());
}

// Reading the same members without making objects gives the same rows, in the
// same order, for every owner it takes; owners whose members may differ from
// the store (changes pending, a relationship in memory) are left out.
TEST_F(MembersMatchingTest, StoredMembersAreVisitedAsMembersMatchingReadsThem) {
    const std::vector<Value> titles = {Value("A0-0"), Value("A0-2"), Value("A1-1"), Value("A1099-2")};
    for (int count : kOwnerCounts) {
        std::filesystem::remove(storePath());
        seed(count);
        for (bool withChanges : {false, true}) {
            auto s = openStack(storePath(), makeLibraryModel());
            if (withChanges) change(*s.context);
            auto owners = authors(*s.context);
            owners.back()->objectsForRelationship("books");  // in memory now
            Objects list = owners;
            list.push_back(nullptr);
            std::vector<std::vector<std::string>> visited(list.size());
            const auto read = s.context->visitStoredMembersMatching(
                list, "books", "title", titles, {"title", "title"}, [&](size_t place, const platform::StoredRow& row) {
                    EXPECT_EQ(row.text(0), row.text(1));
                    EXPECT_FALSE(row.isNull(0));
                    visited.at(place).emplace_back(row.text(0));
                });
            ASSERT_EQ(read.size(), list.size());
            EXPECT_FALSE(read.back());
            EXPECT_FALSE(read[owners.size() - 1]) << "a relationship in memory decides";
            const auto found = s.context->membersMatching(list, "books", "title", titles);
            size_t taken = 0;
            for (size_t i = 0; i < owners.size(); ++i) {
                if (!read[i]) {
                    EXPECT_TRUE(visited[i].empty());
                    continue;
                }
                ++taken;
                EXPECT_EQ(visited[i], names(found[i], "title")) << count << " authors, owner " << i;
            }
            // With changes pending among the books, no owner is read past its relationship.
            EXPECT_EQ(taken, withChanges ? 0u : owners.size() - 1) << count << " authors";
            EXPECT_FALSE(s.context->hasChanges() && !withChanges);
        }
    }
    auto s = openStack(storePath(), makeLibraryModel());
    auto owners = authors(*s.context);
    auto never = [](size_t, const platform::StoredRow&) { ADD_FAILURE() << "nothing to visit"; };
    for (const auto& read : {s.context->visitStoredMembersMatching(owners, "books", "title", titles, {"no such"}, never),
                             s.context->visitStoredMembersMatching(owners, "books", "title", titles, {}, never),
                             s.context->visitStoredMembersMatching(owners, "publisher", "title", titles, {"title"},
                                                                   never)})
        for (bool one : read) EXPECT_FALSE(one);
}

// Many owners read in one pass are told apart by their keys whether the keys
// run close together or lie far apart, and only the asked owners get rows.
TEST_F(MembersMatchingTest, OwnersOfOnePassAreFoundByCloseAndFarKeys) {
    const std::vector<Value> titles = {Value("A0-0"), Value("A5-1"), Value("A1098-2"), Value("A1099-0")};
    for (int spread : {1, 100000}) {
        std::filesystem::remove(storePath());
        seed(1100);
        // Keys far apart: each author's key (and its books' link) multiplied.
        const std::string by = std::to_string(spread);
        runSQL(storePath(), "UPDATE \"Author\" SET Z_PK = Z_PK * " + by + "; UPDATE \"Book\" SET \"author\" = \"author\" * " + by);
        auto s = openStack(storePath(), makeLibraryModel());
        auto owners = authors(*s.context);
        ASSERT_EQ(owners.size(), 1101u);
        // All but every twentieth owner (enough for one pass): the left-out
        // ones' rows are read and skipped.
        Objects asked;
        for (size_t i = 0; i < owners.size(); ++i)
            if (i % 20 != 5) asked.push_back(owners[i]);
        std::vector<std::vector<std::string>> visited(asked.size());
        const auto read = s.context->visitStoredMembersMatching(
            asked, "books", "title", titles, {"title"},
            [&](size_t place, const platform::StoredRow& row) { visited.at(place).emplace_back(row.text(0)); });
        ASSERT_EQ(read.size(), asked.size());
        for (size_t i = 0; i < asked.size(); ++i) {
            EXPECT_TRUE(read[i]);
            std::vector<std::string> want;
            for (const auto& book : asked[i]->objectsForRelationship("books"))
                if (std::find(titles.begin(), titles.end(), book->valueForKey("title")) != titles.end())
                    want.push_back(book->valueForKey("title").stringOr());
            std::sort(want.begin(), want.end());
            std::sort(visited[i].begin(), visited[i].end());
            EXPECT_EQ(visited[i], want) << "spread " << spread << ", owner " << i;
        }
    }
}

// Members read for many owners at once are what each owner's relationship
// reads, in the same order, and touching the relationship afterwards reads
// nothing more; owners whose members may differ from the store are left to
// read theirs.
TEST_F(MembersMatchingTest, PrefetchedMembersAreTheRelationshipAndAreNotReadAgain) {
    auto all = [](const NSManagedObject&) { return true; };
    for (int count : kOwnerCounts) {
        std::filesystem::remove(storePath());
        seed(count);
        // The pass without changes comes last: it empties the store.
        for (bool withChanges : {true, false}) {
            const auto want = expected(withChanges, all);
            auto s = openStack(storePath(), makeLibraryModel());
            if (withChanges) change(*s.context);
            auto owners = authors(*s.context);
            owners.back()->objectsForRelationship("books");  // in memory already
            Objects list = owners;
            list.push_back(nullptr);
            EXPECT_TRUE(s.context->prefetchMembers(list, "books"));
            EXPECT_TRUE(s.context->prefetchMembers(owners, "no such relationship"));
            // Without changes, the store then loses its books behind the
            // context's back: only members held in memory still answer.
            if (!withChanges) runSQL(storePath(), "DELETE FROM \"Book\"");
            std::vector<std::vector<std::string>> got;
            for (const auto& owner : owners) got.push_back(names(owner->objectsForRelationship("books"), "title"));
            EXPECT_EQ(got, want) << count << " authors, changes " << withChanges;
        }
    }
    // A store that cannot answer: nothing is marked read, and the owners read
    // their members when touched.
    std::filesystem::remove(storePath());
    seed(2);
    auto s = openStack(storePath(), makeLibraryModel());
    auto owners = authors(*s.context);
    runSQL(storePath(), "ALTER TABLE \"Book\" RENAME TO \"BookAway\"");
    EXPECT_FALSE(s.context->prefetchMembers(owners, "books"));
    runSQL(storePath(), "ALTER TABLE \"BookAway\" RENAME TO \"Book\"");
    EXPECT_EQ(names(owners.front()->objectsForRelationship("books"), "title"),
              (std::vector<std::string>{"A0-0", "A0-1", "A0-2"}));
}

}  // namespace
}  // namespace kestrin::test
