// Refreshing objects from rows that another context wrote: the stored values
// become the saved state, with or without the object's own changes over them.
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::NSManagedObject;
using platform::NSManagedObjectContext;
using platform::Value;

class RefreshObjectTest : public CoreDataTest {
protected:
    // The author "Al" (rating 1, count 1) as stored, held by the main context,
    // then rewritten through a second context on the same coordinator
    // (rating 2, count 2).
    struct Fixture {
        Stack stack;
        std::shared_ptr<NSManagedObject> al;
    };
    Fixture storedThenRewritten(const std::string& name) {
        Fixture f{openStack(storePath(name), makeLibraryModel()), nullptr};
        f.al = f.stack.context->insertNewObjectForEntityForName("Author");
        f.al->setValue(std::string("Al"), "name");
        f.al->setValue(1.0, "rating");
        f.al->setValue(1LL, "count");
        EXPECT_TRUE(f.stack.context->save());
        auto other =
            std::make_shared<NSManagedObjectContext>(platform::NSManagedObjectContextConcurrencyType::Confinement);
        other->setPersistentStoreCoordinator(f.stack.coordinator);
        auto twin = fetch(*other, "Author").front();
        twin->setValue(2.0, "rating");
        twin->setValue(2LL, "count");
        EXPECT_TRUE(other->save());
        return f;
    }
};

TEST_F(RefreshObjectTest, StoredValuesBecomeTheSavedStateAndOnlyOwnChangesStayPending) {
    struct Case {
        const char* name;
        bool changeRating;  // an unsaved change of the rating before the refresh
        bool merge;
        double rating;      // after the refresh
        bool pending;       // the object still has changes
    };
    const std::vector<Case> cases = {
        {"clean, merged", false, true, 2.0, false},
        {"clean, not merged", false, false, 2.0, false},
        {"changed, merged", true, true, 9.0, true},
        {"changed, not merged", true, false, 2.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = storedThenRewritten(std::string(c.name) + ".sqlite");
        auto& context = *f.stack.context;
        if (c.changeRating) f.al->setValue(9.0, "rating");
        EXPECT_EQ(f.al->valueForKey("count"), Value(1LL)) << "the context still holds the row it read";
        context.refreshObject(f.al, c.merge);
        EXPECT_EQ(f.al->valueForKey("rating"), Value(c.rating));
        EXPECT_EQ(f.al->valueForKey("count"), Value(2LL));
        EXPECT_EQ(f.al->hasChanges(), c.pending);
        EXPECT_EQ(context.hasChanges(), c.pending);
        // A rollback brings back the stored row, never the one read before.
        context.rollback();
        EXPECT_EQ(f.al->valueForKey("rating"), Value(2.0));
        EXPECT_EQ(f.al->valueForKey("count"), Value(2LL));
        EXPECT_FALSE(context.hasChanges());
        // The next save writes nothing, and a kept change is written alone.
        if (c.pending) f.al->setValue(9.0, "rating");
        ASSERT_TRUE(context.save());
        auto reopened = openStack(storePath(std::string(c.name) + ".sqlite"), makeLibraryModel());
        const auto stored = fetch(*reopened.context, "Author").front();
        EXPECT_EQ(stored->valueForKey("rating"), Value(c.pending ? 9.0 : 2.0));
        EXPECT_EQ(stored->valueForKey("count"), Value(2LL));
    }
}

TEST_F(RefreshObjectTest, InsertedDeletedAndForeignObjectsAreLeftAlone) {
    auto f = storedThenRewritten("left.sqlite");
    auto& context = *f.stack.context;
    auto fresh = context.insertNewObjectForEntityForName("Author");
    fresh->setValue(std::string("New"), "name");
    context.deleteObject(f.al);
    auto elsewhere = openStack(storePath("elsewhere.sqlite"), makeLibraryModel());
    auto foreign = elsewhere.context->insertNewObjectForEntityForName("Author");
    foreign->setValue(std::string("Far"), "name");
    context.refreshObjects({fresh, f.al, foreign, nullptr}, false);
    EXPECT_TRUE(fresh->isInserted());
    EXPECT_EQ(fresh->valueForKey("name"), Value(std::string("New")));
    EXPECT_TRUE(f.al->isDeleted());
    EXPECT_TRUE(foreign->isInserted());
    ASSERT_TRUE(context.save());
    EXPECT_EQ(names(fetch(context, "Author"), "name"), std::vector<std::string>{"New"});
}

TEST_F(RefreshObjectTest, ARefreshedOwnerReadsItsMembersAgainAndKeepsItsRelationshipChanges) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto& context = *s.context;
    auto al = context.insertNewObjectForEntityForName("Author");
    al->setValue(std::string("Al"), "name");
    auto bo = context.insertNewObjectForEntityForName("Author");
    bo->setValue(std::string("Bo"), "name");
    auto book = context.insertNewObjectForEntityForName("Book");
    book->setValue(std::string("First"), "title");
    book->setObjectForRelationship(al, "author");
    ASSERT_TRUE(context.save());
    EXPECT_EQ(al->objectsForRelationship("books").size(), 1u);
    // Another context adds a book of Al's.
    auto other = std::make_shared<NSManagedObjectContext>(platform::NSManagedObjectContextConcurrencyType::Confinement);
    other->setPersistentStoreCoordinator(s.coordinator);
    auto second = other->insertNewObjectForEntityForName("Book");
    second->setValue(std::string("Second"), "title");
    second->setObjectForRelationship(fetch(*other, "Author", "name == 'Al'").front(), "author");
    ASSERT_TRUE(other->save());
    context.refreshObject(al, true);
    EXPECT_EQ(al->objectsForRelationship("books").size(), 2u);
    // A book moved to Bo without saving keeps its move through a merged refresh.
    book->setObjectForRelationship(bo, "author");
    context.refreshObject(book, true);
    EXPECT_EQ(book->objectForRelationship("author"), bo);
    EXPECT_TRUE(book->hasChanges());
    context.rollback();
    EXPECT_EQ(book->objectForRelationship("author"), al);
}

}  // namespace
}  // namespace kestrin::test
