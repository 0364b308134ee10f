// Objects read from the store without any to-one key make their
// relationship slots only when a relationship needs them: setting, clearing,
// rolling back and deleting through relationships behave as for any object.
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::NSManagedObject;
using platform::NSManagedObjectContext;

class StoredSlotsTest : public CoreDataTest {};

// A picture of the store that is compared as a whole: the defaulted equality looks at all four
// members, so one wrong count or name fails the case.
struct Counts {
    size_t authors, books, publishers;
    std::string publisherOfAda;  // "<none>" when Ada has none or is gone
    bool operator==(const Counts&) const = default;
};

// Counts through the given context. The test passes one from a newly opened stack, so the numbers
// come from the store and not from objects a change left in memory.
Counts countsIn(NSManagedObjectContext& context) {
    Counts counts{fetch(context, "Author").size(), fetch(context, "Book").size(), fetch(context, "Publisher").size(),
                  "<none>"};
    auto ada = fetch(context, "Author", "name == %@", {std::string("Ada")});
    // A publisher without a name string gives "<nil>", which keeps it apart from no publisher at
    // all.
    if (!ada.empty())
        if (auto publisher = ada.front()->objectForRelationship("publisher"))
            counts.publisherOfAda = publisher->valueForKey("name").stringOr("<nil>");
    return counts;
}

TEST_F(StoredSlotsTest, RelationshipsOfObjectsReadWithoutKeys) {
    struct Case {
        const char* name;
        std::function<void(NSManagedObjectContext&, const std::shared_ptr<NSManagedObject>& ada)> change;
        Counts expected;  // read again from the store
    };
    const std::vector<Case> cases = {
        {"a publisher set and saved",
         [](auto& context, const auto& ada) {
             // The name is set because it is what countsIn reads back through Ada's relationship.
             auto publisher = context.insertNewObjectForEntityForName("Publisher");
             publisher->setValue(std::string("North"), "name");
             EXPECT_TRUE(ada->setObjectForRelationship(publisher, "publisher"));
         },
         {2, 0, 1, "North"}},
        {"a publisher set and rolled back",
         [](auto& context, const auto& ada) {
             auto publisher = context.insertNewObjectForEntityForName("Publisher");
             EXPECT_TRUE(ada->setObjectForRelationship(publisher, "publisher"));
             context.rollback();
         },
         {2, 0, 0, "<none>"}},
        {"a book added to a set read empty",
         [](auto& context, const auto& ada) {
             // Reading first makes the empty set, so the add has to change a set already read: its
             // size goes from 0 to 1 before any save.
             EXPECT_TRUE(ada->objectsForRelationship("books").empty());
             auto book = context.insertNewObjectForEntityForName("Book");
             EXPECT_TRUE(ada->addObjectToRelationship(book, "books"));
             EXPECT_EQ(ada->objectsForRelationship("books").size(), 1u);
         },
         {2, 1, 0, "<none>"}},
        {"an author deleted with a new book",
         [](auto& context, const auto& ada) {
             auto book = context.insertNewObjectForEntityForName("Book");
             EXPECT_TRUE(book->setObjectForRelationship(ada, "author"));
             // Only Grace is left, so authors go from 2 to 1. The book, never saved before, must
             // go with its author, which gives 0 books.
             context.deleteObject(ada);
         },
         {1, 0, 0, "<none>"}},
    };
    for (const auto& c : cases) {
        // The distance of c from the first element is its index, giving "Slots-0.sqlite" to
        // "Slots-3.sqlite". This works only while c is a reference into the vector, not a copy.
        const auto path = storePath(std::string("Slots-") + std::to_string(&c - cases.data()) + ".sqlite");
        {
            auto stack = openStack(path, makeLibraryModel());
            for (const char* name : {"Ada", "Grace"}) {
                auto author = stack.context->insertNewObjectForEntityForName("Author");
                author->setValue(std::string(name), "name");
            }
            ASSERT_TRUE(stack.context->save()) << c.name;
        }
        {
            // The stack that inserted the authors is gone by now, so Ada is read from the file,
            // and with no to-one key, since none was set.
            auto stack = openStack(path, makeLibraryModel());
            auto ada = fetch(*stack.context, "Author", "name == %@", {std::string("Ada")});
            ASSERT_EQ(ada.size(), 1u) << c.name;
            c.change(*stack.context, ada.front());
            ASSERT_TRUE(stack.context->save()) << c.name;
        }
        auto stack = openStack(path, makeLibraryModel());
        EXPECT_EQ(countsIn(*stack.context), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace kestrin::test
