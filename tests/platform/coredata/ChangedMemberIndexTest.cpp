// A to-many relationship read inside a transaction with many changed
// objects: the changed members are found through the index of changed
// objects by owner, and must be exactly those a scan of every object finds,
// whatever happened to them (inserted, moved between owners, deleted,
// changed in place, rolled back or saved in between).
#include <algorithm>
#include <map>
#include <set>

#include "platform/coredata/NSManagedObjectContext.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::NSManagedObject;
using Objects = std::vector<std::shared_ptr<NSManagedObject>>;

constexpr int kAuthors = 5;
constexpr int kStoredBooksEach = 20;

class ChangedMemberIndexTest : public CoreDataTest {
protected:
    void SetUp() override {
        CoreDataTest::SetUp();
        stack_ = std::make_unique<Stack>(openStack(storePath(), makeLibraryModel()));
        for (int a = 0; a < kAuthors; ++a) {
            auto author = context().insertNewObjectForEntityForName("Author");
            ASSERT_TRUE(author->setValue(authorName(a), "name"));
            for (int b = 0; b < kStoredBooksEach; ++b) addBook(author);
        }
        ASSERT_TRUE(context().save());
    }

    platform::NSManagedObjectContext& context() { return *stack_->context; }

    static std::string authorName(int a) { return "A" + std::to_string(a); }

    std::shared_ptr<NSManagedObject> author(int a) {
        auto found = fetch(context(), "Author", "name == %@", {authorName(a)});
        return found.empty() ? nullptr : found.front();
    }

    std::shared_ptr<NSManagedObject> addBook(const std::shared_ptr<NSManagedObject>& owner) {
        auto book = context().insertNewObjectForEntityForName("Book");
        EXPECT_TRUE(book->setValue("B" + std::to_string(nextBook_++), "title"));
        if (owner) {
            EXPECT_TRUE(book->setObjectForRelationship(owner, "author"));
        }
        return book;
    }

    static std::vector<std::string> titles(const Objects& books) { return names(books, "title"); }

    // Every author's books read through the relationship, against the books
    // whose author is that author found by a scan of every book. Each author
    // is read afresh (nobody holds it), so its members are looked up again.
    void expectMembersAgreeWithAScan() {
        for (int a = 0; a < kAuthors; ++a) {
            SCOPED_TRACE(authorName(a));
            auto owner = author(a);
            ASSERT_TRUE(owner);
            auto members = titles(owner->objectsForRelationship("books"));
            const std::set<std::string> unique(members.begin(), members.end());
            EXPECT_EQ(unique.size(), members.size()) << "a member is listed twice";
            auto scanned = titles(fetch(context(), "Book", "author == %@", {owner}));
            std::sort(members.begin(), members.end());
            std::sort(scanned.begin(), scanned.end());
            EXPECT_EQ(members, scanned);
        }
    }

    // Changes of every kind, many of them, between reads.
    void changeMany(int rounds, Objects& held) {
        for (int i = 0; i < rounds; ++i) {
            auto owner = author(i % kAuthors);
            auto other = author((i + 2) % kAuthors);
            switch (i % 6) {
                case 0:
                case 1:
                    held.push_back(addBook(owner));
                    break;
                case 2: {  // a stored book moves to another author
                    auto books = fetch(context(), "Book", "author == %@", {owner});
                    if (!books.empty()) {
                        EXPECT_TRUE(books.front()->setObjectForRelationship(other, "author"));
                    }
                    break;
                }
                case 3: {  // a book is deleted
                    auto books = fetch(context(), "Book", "author == %@", {other});
                    if (!books.empty()) context().deleteObject(books.back());
                    break;
                }
                case 4:  // a new book moves on, or loses its author (a deleted one refuses)
                    if (!held.empty()) {
                        auto& book = held[static_cast<size_t>(i) % held.size()];
                        (void)book->setObjectForRelationship(i % 4 == 0 ? nullptr : other, "author");
                    }
                    break;
                case 5: {  // changed in place, same author
                    auto books = fetch(context(), "Book", "author == %@", {owner});
                    if (!books.empty()) {
                        EXPECT_TRUE(books.front()->setValue(static_cast<double>(i), "order"));
                    }
                    break;
                }
            }
            if (i % 37 == 0) expectMembersAgreeWithAScan();
        }
    }

    std::unique_ptr<Stack> stack_;
    int nextBook_ = 0;
};

TEST_F(ChangedMemberIndexTest, MembersOfEveryOwnerMatchAScanThroughManyChanges) {
    Objects held;
    changeMany(400, held);
    expectMembersAgreeWithAScan();

    // Saved, the same members come from the store.
    ASSERT_TRUE(context().save());
    expectMembersAgreeWithAScan();

    // And a second transaction on top of the first.
    changeMany(200, held);
    expectMembersAgreeWithAScan();
}

TEST_F(ChangedMemberIndexTest, RolledBackAndSetAsideChangesLeaveNoMemberBehind) {
    Objects held;
    changeMany(150, held);
    expectMembersAgreeWithAScan();
    context().rollback();
    held.clear();
    for (int a = 0; a < kAuthors; ++a)
        EXPECT_EQ(author(a)->objectsForRelationship("books").size(), static_cast<size_t>(kStoredBooksEach));

    // A new book set aside leaves its author's members; restored, it is back.
    auto owner = author(0);
    auto book = addBook(owner);
    changeMany(60, held);
    auto aside = context().setAsideChanges({book});
    expectMembersAgreeWithAScan();
    auto members = titles(author(0)->objectsForRelationship("books"));
    EXPECT_EQ(std::count(members.begin(), members.end(), book->valueForKey("title").stringOr("")), 0);
    context().restoreChanges(std::move(aside));
    members = titles(author(0)->objectsForRelationship("books"));
    EXPECT_EQ(std::count(members.begin(), members.end(), book->valueForKey("title").stringOr("")), 1);
    expectMembersAgreeWithAScan();
}

TEST_F(ChangedMemberIndexTest, NewMembersOfAStoredOwnerKeepTheirOrderOfCreation) {
    auto owner = author(1);
    std::vector<std::string> made;
    Objects books;
    // Made first, given their author in the reverse order.
    for (int i = 0; i < 5; ++i) books.push_back(addBook(nullptr));
    for (auto it = books.rbegin(); it != books.rend(); ++it) ASSERT_TRUE((*it)->setObjectForRelationship(owner, "author"));
    for (const auto& book : books) made.push_back(book->valueForKey("title").stringOr(""));
    owner.reset();
    auto members = titles(author(1)->objectsForRelationship("books"));
    ASSERT_EQ(members.size(), static_cast<size_t>(kStoredBooksEach) + made.size());
    EXPECT_EQ(std::vector<std::string>(members.end() - static_cast<long>(made.size()), members.end()), made);
}

}  // namespace
}  // namespace kestrin::test
