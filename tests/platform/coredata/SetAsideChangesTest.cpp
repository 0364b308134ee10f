// Changes set aside from a shared context: no save of the context writes
// them, and only restoring them brings them back.
#include <sys/stat.h>

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/SQLiteStore.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::Value;

// Each test works on one long-lived stack, so that setting aside, saving and restoring all meet in
// the same context. What reached the file is read through separate stacks.
class SetAsideChangesTest : public CoreDataTest {
protected:
    void SetUp() override {
        CoreDataTest::SetUp();
        stack = openStack(storePath(), makeLibraryModel());
    }

    std::shared_ptr<platform::NSManagedObject> insert(const std::string& entity, const std::string& key,
                                                      const std::string& value) {
        auto o = stack.context->insertNewObjectForEntityForName(entity);
        EXPECT_TRUE(o && o->setValue(value, key));
        return o;
    }

    // ASSERT_TRUE leaves only this helper when it fails; the calling test is marked as failed but
    // carries on with its next line.
    void save() {
        platform::Error error;
        ASSERT_TRUE(stack.context->save(&error)) << error.localizedDescription();
    }

    // What a later launch reads from the file.
    std::vector<std::string> stored(const std::string& entity, const std::string& key) {
        // The new stack shares no context with the test's own, so pending or set-aside changes
        // cannot show up. Sorting by the key lets the expected lists be written in alphabetical
        // order.
        auto fresh = openStack(storePath(), makeLibraryModel());
        return names(fetch(*fresh.context, entity, {}, {}, {platform::NSSortDescriptor(key, true)}), key);
    }

    Stack stack;
};

TEST_F(SetAsideChangesTest, ANewObjectWithItsMembersLeavesTheContextUntilRestored) {
    auto author = insert("Author", "name", "Ada");
    auto book = insert("Book", "title", "Notes");
    ASSERT_TRUE(book->setObjectForRelationship(author, "author"));
    auto& context = *stack.context;

    auto belonging = context.changesBelongingTo(author);
    // The book is reached through its link to the author, which makes two objects: Ada and Notes.
    EXPECT_EQ(belonging.size(), 2u);
    auto aside = context.setAsideChanges(belonging);
    EXPECT_FALSE(context.hasChanges());
    // While set aside, a new object belongs to no context; the test's own pointer still holds it.
    EXPECT_FALSE(author->managedObjectContext());
    EXPECT_TRUE(fetch(context, "Author").empty());

    // Another change is saved alone.
    insert("Author", "name", "Grace");
    save();
    EXPECT_EQ(stored("Author", "name"), (std::vector<std::string>{"Grace"}));
    EXPECT_TRUE(stored("Book", "title").empty());

    // The changes are moved in, so they are handed back once and aside is not used again.
    context.restoreChanges(std::move(aside));
    // Ada was never saved, so she must return as an inserted object for the next save to write her
    // as a new one.
    EXPECT_TRUE(author->isInserted());
    EXPECT_EQ(names(author->objectsForRelationship("books"), "title"), (std::vector<std::string>{"Notes"}));
    save();
    EXPECT_EQ(stored("Author", "name"), (std::vector<std::string>{"Ada", "Grace"}));
    EXPECT_EQ(stored("Book", "title"), (std::vector<std::string>{"Notes"}));
}

TEST_F(SetAsideChangesTest, ChangesOfAStoredObjectComeBackWithoutOverwritingNewerOnes) {
    auto author = insert("Author", "name", "Ada");
    author->setValue(1.0, "rating");
    auto book = insert("Book", "title", "Notes");
    auto gone = insert("Book", "title", "Draft");
    ASSERT_TRUE(book->setObjectForRelationship(author, "author"));
    ASSERT_TRUE(gone->setObjectForRelationship(author, "author"));
    // This save fixes the values the context falls back to later: name Ada, rating 1.0, and the
    // books Notes and Draft.
    save();
    auto& context = *stack.context;

    author->setValue(std::string("Ada L."), "name");
    author->setValue(5.0, "rating");
    book->setValue(std::string("Notes, revised"), "title");
    context.deleteObject(gone);
    auto aside = context.setAsideChanges(context.changesBelongingTo(author));
    // Two edits of the author, one of a book and one deletion were pending. All of them left, so
    // the deleted book also counts as belonging to its author.
    EXPECT_FALSE(context.hasChanges());
    // A stored object stays in the context and shows its last saved value again, unlike a new
    // object, which leaves altogether.
    EXPECT_EQ(author->valueForKey("name"), Value("Ada"));
    // Draft is back among the books because its deletion was set aside too.
    EXPECT_EQ(names(author->objectsForRelationship("books"), "title").size(), 2u);

    // Meanwhile the rating is changed again, and another object is saved.
    author->setValue(3.0, "rating");
    insert("Author", "name", "Grace");
    save();
    EXPECT_EQ(stored("Author", "name"), (std::vector<std::string>{"Ada", "Grace"}));
    EXPECT_EQ(stored("Book", "title"), (std::vector<std::string>{"Draft", "Notes"}));

    context.restoreChanges(std::move(aside));
    // Restoring decides value by value. The name was not touched meanwhile, so the set-aside one
    // returns; the rating went from 1.0 to 3.0 in the meantime, so the set-aside 5.0 is dropped.
    EXPECT_EQ(author->valueForKey("name"), Value("Ada L."));
    EXPECT_EQ(author->valueForKey("rating"), Value(3.0)) << "the newer value stays";
    EXPECT_TRUE(gone->isDeleted());
    save();
    EXPECT_EQ(stored("Author", "name"), (std::vector<std::string>{"Ada L.", "Grace"}));
    // The restored deletion takes Draft out of the store and the restored edit renames Notes, both
    // in this one save.
    EXPECT_EQ(stored("Book", "title"), (std::vector<std::string>{"Notes, revised"}));
}

// Many objects set aside together take what each one alone would, and no
// more: the objects of the others stay in the context and are saved.
TEST_F(SetAsideChangesTest, ManyObjectsAreSetAsideTogetherWithWhatBelongsToEach) {
    std::vector<std::shared_ptr<platform::NSManagedObject>> authors;
    for (const char* name : {"Ada", "Grace", "Hedy", "Joan"}) {
        authors.push_back(insert("Author", "name", name));
        auto book = insert("Book", "title", std::string("Book of ") + name);
        ASSERT_TRUE(book->setObjectForRelationship(authors.back(), "author"));
    }
    auto& context = *stack.context;
    // Grace and Joan leave, while Ada and Hedy stay between them in the same context.
    const std::vector<std::shared_ptr<platform::NSManagedObject>> leaving = {authors[1], authors[3]};

    std::size_t one = 0;
    for (const auto& author : leaving) one += context.changesBelongingTo(author).size();
    auto belonging = context.changesBelongingTo(leaving);
    // Each author brings one book, so two objects apiece make four. A larger number would mean
    // repeats or objects of the authors who stay.
    EXPECT_EQ(belonging.size(), one);
    auto aside = context.setAsideChanges(belonging);
    save();
    EXPECT_EQ(stored("Author", "name"), (std::vector<std::string>{"Ada", "Hedy"}));
    EXPECT_EQ(stored("Book", "title"), (std::vector<std::string>{"Book of Ada", "Book of Hedy"}));
    EXPECT_FALSE(context.hasChanges());

    context.restoreChanges(std::move(aside));
    save();
    EXPECT_EQ(stored("Author", "name"), (std::vector<std::string>{"Ada", "Grace", "Hedy", "Joan"}));
    EXPECT_EQ(stored("Book", "title").size(), 4u);
}

TEST_F(SetAsideChangesTest, NewStoreFilesAreOwnerOnlyWhateverTheUmask) {
    // The umask belongs to the whole process, so the old one is kept and put back. Under 022 a
    // file created with mode 0666 would end up as 0644, readable by others.
    const mode_t previous = ::umask(022);
    insert("Author", "name", "Ada");
    // The journal of a write transaction takes the database's mode.
    auto& connection = stack.coordinator->store()->connection();
    ASSERT_TRUE(connection.execute("BEGIN IMMEDIATE", 0, "begin", nullptr));
    // SQLite creates the rollback journal when a transaction first changes the database, so BEGIN
    // alone would leave nothing to look at.
    ASSERT_TRUE(connection.execute("CREATE TABLE probe(x)", 0, "write", nullptr));
    struct stat journal {};
    // The journal has to be examined while the transaction is open, because the rollback ends its
    // use. The result is kept and checked at the end.
    const bool hasJournal = ::stat((storePath().string() + "-journal").c_str(), &journal) == 0;
    ASSERT_TRUE(connection.execute("ROLLBACK", 0, "rollback", nullptr));
    auto other = openStack(storePath("Other.sqlite"), makeLibraryModel());
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat(storePath().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries and leaves only the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(storePath("Other.sqlite").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_TRUE(hasJournal);
    EXPECT_EQ(journal.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace kestrin::test
