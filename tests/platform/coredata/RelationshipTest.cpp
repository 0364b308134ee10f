/*
 * Links, unlinks and deletes managed objects in one context and checks that both ends of each
 * relationship agree, in memory and after a save. Each test opens a stack with openStack, inserts
 * objects through the fixture's make, changes their links, and then reads the same objects again
 * or opens a further stack on the same path to see what reached the store. Links and deletions
 * stay pending in the context until save, so the order of change, save and reopening decides what
 * a check proves. The deletion tests differ in the delete rule they exercise: cascade, nullify,
 * deny or no action.
 */
#include <algorithm>

#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::NSManagedObject;
using platform::Value;
using Objects = std::vector<std::shared_ptr<NSManagedObject>>;

class RelationshipTest : public CoreDataTest {
protected:
    // The object is only inserted, not saved, so a test that wants it in the store must call save
    // itself. The checks are EXPECT_ because GoogleTest allows ASSERT_ only in functions that
    // return void.
    std::shared_ptr<NSManagedObject> make(platform::NSManagedObjectContext& c, const std::string& entity,
                                          const std::string& key, const std::string& name) {
        auto o = c.insertNewObjectForEntityForName(entity);
        EXPECT_TRUE(o);
        EXPECT_TRUE(o->setValue(name, key));
        return o;
    }
    // Sorting keeps a comparison independent of the order in which a to-many relationship returns
    // its members. Tests that expect a single member compare names directly.
    static std::vector<std::string> sorted(const Objects& objects, const std::string& key) {
        auto out = names(objects, key);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(RelationshipTest, BothSidesFollowEveryChange) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto ada = make(*s.context, "Author", "name", "Ada");
    auto bob = make(*s.context, "Author", "name", "Bob");
    auto b1 = make(*s.context, "Book", "title", "B1");
    auto b2 = make(*s.context, "Book", "title", "B2");

    EXPECT_TRUE(b1->setObjectForRelationship(ada, "author"));  // through the to-one side
    EXPECT_TRUE(ada->addObjectToRelationship(b2, "books"));    // through the to-many side
    // B1 was linked only from the book and B2 only from the author, yet both must show up here.
    EXPECT_EQ(sorted(ada->objectsForRelationship("books"), "title"), (std::vector<std::string>{"B1", "B2"}));
    EXPECT_EQ(b2->objectForRelationship("author"), ada);

    EXPECT_TRUE(bob->addObjectToRelationship(b1, "books"));  // moves B1 from Ada to Bob
    EXPECT_EQ(names(ada->objectsForRelationship("books"), "title"), (std::vector<std::string>{"B2"}));
    EXPECT_EQ(names(bob->objectsForRelationship("books"), "title"), (std::vector<std::string>{"B1"}));
    EXPECT_TRUE(ada->removeObjectFromRelationship(b2, "books"));
    EXPECT_EQ(b2->objectForRelationship("author"), nullptr);
    // Removing an object that is not a member still returns true, so the result does not tell
    // whether anything was removed. The next check shows that Bob keeps B1.
    EXPECT_TRUE(ada->removeObjectFromRelationship(b1, "books"));  // not Ada's: nothing changes
    EXPECT_EQ(b1->objectForRelationship("author"), bob);
    ASSERT_TRUE(s.context->save());

    // A second stack on the same path has its own context, so the checks from here on see what was
    // saved and not the objects above.
    auto again = openStack(storePath(), makeLibraryModel());
    auto books = fetch(*again.context, "Book", "author.name == %@", {"Bob"});
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0]->valueForKeyPath("author.name"), Value("Bob"));
    // B2 left Ada and joined nobody, while B1 went to Bob, so exactly one book has no author.
    EXPECT_TRUE(fetch(*again.context, "Book", "author == nil").size() == 1);
    auto bobAgain = fetch(*again.context, "Author", "name == 'Bob'").at(0);
    // The predicate argument can be an object as well as a string; it was fetched from the same
    // context that runs this query.
    EXPECT_EQ(fetch(*again.context, "Book", "author == %@", {bobAgain}).size(), 1u);
    EXPECT_EQ(names(bobAgain->objectsForRelationship("books"), "title"), (std::vector<std::string>{"B1"}));
}

TEST_F(RelationshipTest, StoredMembersMergeWithUnsavedChanges) {
    auto s = openStack(storePath(), makeLibraryModel());
    {
        // The author's pointer is local to this block and goes at the closing brace. Holding it
        // longer would keep the object alive and its books would no longer have to come from the
        // store.
        auto ada = make(*s.context, "Author", "name", "Ada");
        for (const char* t : {"S1", "S2", "S3"})
            make(*s.context, "Book", "title", t)->setObjectForRelationship(ada, "author");
        ASSERT_TRUE(s.context->save());
    }
    // Nothing of Ada is in memory now; her books are read from the store and
    // merged with what changed meanwhile.
    auto other = make(*s.context, "Author", "name", "Other");
    // S2 moves before Ada is fetched, so the store still lists it among her books and only the
    // pending change says otherwise.
    auto s2 = fetch(*s.context, "Book", "title == 'S2'").at(0);
    s2->setObjectForRelationship(other, "author");
    auto ada = fetch(*s.context, "Author", "name == 'Ada'").at(0);
    make(*s.context, "Book", "title", "New")->setObjectForRelationship(ada, "author");
    // The store gives S1, S2 and S3; the unsaved move takes S2 out and the unsaved new book adds
    // New, which leaves New, S1 and S3.
    EXPECT_EQ(sorted(ada->objectsForRelationship("books"), "title"), (std::vector<std::string>{"New", "S1", "S3"}));
}

TEST_F(RelationshipTest, CascadeDeletesAndNullifyClears) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto ada = make(*s.context, "Author", "name", "Ada");
    auto pub = make(*s.context, "Publisher", "name", "Pub");
    for (const char* t : {"B1", "B2"}) make(*s.context, "Book", "title", t)->setObjectForRelationship(ada, "author");
    ada->setObjectForRelationship(pub, "publisher");
    ASSERT_TRUE(s.context->save());

    // Book.author is Nullify: deleting a book takes it out of its author's books.
    auto b1 = fetch(*s.context, "Book", "title == 'B1'").at(0);
    // Nothing is saved between this deletion and the next check, so Ada's books must drop B1 while
    // the deletion is still pending.
    s.context->deleteObject(b1);
    EXPECT_EQ(names(ada->objectsForRelationship("books"), "title"), (std::vector<std::string>{"B2"}));
    // Author.books is Cascade: deleting the author deletes the other book;
    // Author.publisher is Nullify: the publisher loses the author.
    s.context->deleteObject(ada);
    // The three are B1, deleted directly, then Ada, and B2 through the cascade. B1 still counts
    // because no save has come between.
    EXPECT_EQ(s.context->deletedObjects().size(), 3u);
    EXPECT_TRUE(pub->objectsForRelationship("authors").empty());
    ASSERT_TRUE(s.context->save());

    auto again = openStack(storePath(), makeLibraryModel());
    EXPECT_TRUE(fetch(*again.context, "Book").empty());
    EXPECT_TRUE(fetch(*again.context, "Author").empty());
    auto p = fetch(*again.context, "Publisher");
    // The publisher must survive: nullify clears its link to Ada and does not delete it.
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(p[0]->objectsForRelationship("authors").empty());
}

TEST_F(RelationshipTest, DenyRefusesTheSaveWhileMembersRemain) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto pub = make(*s.context, "Publisher", "name", "Pub");
    auto ada = make(*s.context, "Author", "name", "Ada");
    ada->setObjectForRelationship(pub, "publisher");
    ASSERT_TRUE(s.context->save());

    // The deletion itself is accepted here; the deny rule is applied only when the context is
    // saved.
    s.context->deleteObject(pub);
    platform::Error error;
    EXPECT_FALSE(s.context->save(&error));
    EXPECT_EQ(error.code, platform::NSValidationRelationshipDeniedDeleteError);
    // The refused save keeps the deletion pending, which is what lets the second save below
    // complete it without deleting the publisher again.
    EXPECT_TRUE(s.context->hasChanges());
    // The store must still hold the publisher. The stack is a temporary that lasts until the end
    // of this statement, so the result is counted within it.
    EXPECT_EQ(fetch(*openStack(storePath(), makeLibraryModel()).context, "Publisher").size(), 1u);

    s.context->deleteObject(ada);  // with no author left, the deletion goes through
    // This save carries both deletions, the publisher's from before and Ada's. The deny rule
    // therefore has to leave out authors that are being deleted in the same save.
    EXPECT_TRUE(s.context->save(&error)) << error.localizedDescription();
    EXPECT_TRUE(fetch(*openStack(storePath(), makeLibraryModel()).context, "Publisher").empty());
}

TEST_F(RelationshipTest, NoActionLeavesTheOtherSideAsItWas) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto parent = make(*s.context, "Parent", "name", "P");
    auto child = make(*s.context, "Child", "name", "C");
    child->setObjectForRelationship(parent, "parent");
    ASSERT_TRUE(s.context->save());

    s.context->deleteObject(parent);
    // With no action the deletion does not touch the child, so the child is not marked as changed
    // and keeps the reference it was saved with.
    EXPECT_FALSE(child->isUpdated());
    ASSERT_TRUE(s.context->save());
    auto again = openStack(storePath(), makeLibraryModel());
    auto c = fetch(*again.context, "Child").at(0);
    EXPECT_EQ(c->objectForRelationship("parent"), nullptr);  // the row it names is gone
    // The predicate still finds the stored reference although the accessor above returns null.
    // Under this rule the two can disagree, so a query for non-nil does not prove that the target
    // exists.
    EXPECT_EQ(fetch(*again.context, "Child", "parent != nil").size(), 1u);
}

TEST_F(RelationshipTest, OneToOneKeepsOnePartner) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto ada = make(*s.context, "Author", "name", "Ada");
    auto bob = make(*s.context, "Author", "name", "Bob");
    auto profile = make(*s.context, "Profile", "bio", "bio");
    ada->setObjectForRelationship(profile, "profile");
    EXPECT_EQ(profile->objectForRelationship("author"), ada);
    bob->setObjectForRelationship(profile, "profile");  // the profile moves to Bob
    // Only Bob was changed by a call, yet Ada must lose the profile too; otherwise two authors
    // would claim one partner.
    EXPECT_EQ(ada->objectForRelationship("profile"), nullptr);
    EXPECT_EQ(profile->objectForRelationship("author"), bob);
    ASSERT_TRUE(s.context->save());
    s.context->deleteObject(profile);
    EXPECT_EQ(bob->objectForRelationship("profile"), nullptr);
    ASSERT_TRUE(s.context->save());
    // Ada lost the profile when it moved and Bob when it was deleted, so both stored authors
    // match.
    EXPECT_EQ(fetch(*openStack(storePath(), makeLibraryModel()).context, "Author", "profile == nil").size(), 2u);
}

TEST_F(RelationshipTest, LinkTableRelationshipsKeepTheirMembers) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto shelf = make(*s.context, "Shelf", "label", "Top");
    auto b1 = make(*s.context, "Book", "title", "B1");
    auto b2 = make(*s.context, "Book", "title", "B2");
    auto b3 = make(*s.context, "Book", "title", "B3");
    shelf->addObjectToRelationship(b1, "books");
    shelf->addObjectToRelationship(b2, "books");
    // Adding B2 again must not create a second membership: the reopened store below lists B1 and
    // B2 once each.
    shelf->addObjectToRelationship(b2, "books");  // already there
    ASSERT_TRUE(s.context->save());
    {
        auto again = openStack(storePath(), makeLibraryModel());
        auto sh = fetch(*again.context, "Shelf").at(0);
        EXPECT_EQ(sorted(sh->objectsForRelationship("books"), "title"), (std::vector<std::string>{"B1", "B2"}));
    }
    shelf->removeObjectFromRelationship(b1, "books");
    shelf->addObjectToRelationship(b3, "books");
    // No attribute of the shelf was set since the last save, so the change of members alone must
    // mark it as updated. Without that mark the save could pass it over.
    EXPECT_TRUE(shelf->isUpdated());
    ASSERT_TRUE(s.context->save());
    s.context->deleteObject(b2);  // a deleted member leaves every set
    // The members were B1 and B2; removing B1 and adding B3 gives B2 and B3, and deleting B2
    // leaves B3.
    EXPECT_EQ(names(shelf->objectsForRelationship("books"), "title"), (std::vector<std::string>{"B3"}));
    ASSERT_TRUE(s.context->save());

    auto again = openStack(storePath(), makeLibraryModel());
    auto sh = fetch(*again.context, "Shelf").at(0);
    EXPECT_EQ(names(sh->objectsForRelationship("books"), "title"), (std::vector<std::string>{"B3"}));
    again.context->deleteObject(sh);  // the shelf goes, its books stay
    ASSERT_TRUE(again.context->save());
    // Three books were made and only B2 was deleted, so B1, which is on no shelf, and B3 both
    // remain.
    EXPECT_EQ(fetch(*again.context, "Book").size(), 2u);
}

TEST_F(RelationshipTest, ToOneWithoutInverseMayOutliveItsTarget) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto ada = make(*s.context, "Author", "name", "Ada");
    auto note = make(*s.context, "Note", "text", "n");
    note->setObjectForRelationship(ada, "author");
    ASSERT_TRUE(s.context->save());
    s.context->deleteObject(ada);
    // The note reads null as soon as its author is deleted, even before the save.
    EXPECT_EQ(note->objectForRelationship("author"), nullptr);
    ASSERT_TRUE(s.context->save());
    // This edit makes the save write the note once more after its author has gone, which must not
    // fail because of the old reference.
    note->setValue("changed", "text");
    ASSERT_TRUE(s.context->save());
}

TEST_F(RelationshipTest, RollbackRestoresRelationships) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto ada = make(*s.context, "Author", "name", "Ada");
    auto b1 = make(*s.context, "Book", "title", "B1");
    b1->setObjectForRelationship(ada, "author");
    ASSERT_TRUE(s.context->save());

    s.context->deleteObject(ada);  // cascades to B1
    EXPECT_TRUE(b1->isDeleted());
    // No save comes between the deletion and the rollback, so Ada and the cascaded B1 both return.
    // The checks compare pointers, so the same objects must be usable again, not copies.
    s.context->rollback();
    EXPECT_FALSE(b1->isDeleted());
    EXPECT_EQ(b1->objectForRelationship("author"), ada);
    EXPECT_EQ(names(ada->objectsForRelationship("books"), "title"), (std::vector<std::string>{"B1"}));
}

TEST_F(RelationshipTest, ObjectsOfAnotherContextOrEntityAreRefused) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto other =
        std::make_shared<platform::NSManagedObjectContext>(platform::NSManagedObjectContextConcurrencyType::MainQueue);
    // Both contexts use the same coordinator, so the refusals below come from the contexts being
    // different and not from different stores.
    other->setPersistentStoreCoordinator(s.coordinator);
    auto ada = make(*s.context, "Author", "name", "Ada");
    auto foreignBook = make(*other, "Book", "title", "F");
    auto note = make(*s.context, "Note", "text", "n");
    // The link is refused from either side, here through the book's to-one setter and next through
    // the author's to-many one.
    EXPECT_FALSE(foreignBook->setObjectForRelationship(ada, "author"));
    EXPECT_FALSE(ada->addObjectToRelationship(foreignBook, "books"));
    // The note lives in Ada's own context, so here it is the entity that does not fit. The next
    // line checks the same for a to-one relationship.
    EXPECT_FALSE(ada->addObjectToRelationship(note, "books"));
    EXPECT_FALSE(ada->setObjectForRelationship(note, "publisher"));
    EXPECT_FALSE(ada->setObjectForRelationship(nullptr, "books"));  // to-many through the to-one setter
    // An attribute's name is no relationship, and asking for its members gives an empty list
    // instead of a failure.
    EXPECT_TRUE(ada->objectsForRelationship("name").empty());
    // Keys are handed out by the coordinator: no two contexts share one.
    EXPECT_NE(make(*other, "Author", "name", "X")->objectID(), make(*s.context, "Author", "name", "Y")->objectID());
}

}  // namespace
}  // namespace kestrin::test
