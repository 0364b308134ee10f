// Objects fetched together share the texts their rows repeat: an edit, a
// deletion or a new object changes only its own object, in the context
// that made it and in a fresh one reading the saved store.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::NSManagedObject;
using platform::NSSortDescriptor;

class SharedRowTextsTest : public CoreDataTest {};

// Titles by order of the books of the store, read by a new context.
std::map<double, std::string> storedTitles(const std::filesystem::path& path) {
    auto stack = openStack(path, makeLibraryModel());
    std::map<double, std::string> out;
    for (const auto& book : fetch(*stack.context, "Book"))
        out[book->valueForKey("order").real().value_or(-1)] = book->valueForKey("title").stringOr("<nil>");
    return out;
}

TEST_F(SharedRowTextsTest, AChangeReachesOnlyItsOwnObject) {
    constexpr int kBooks = 100;
    struct Change {
        const char* name;
        std::function<void(platform::NSManagedObjectContext&, std::vector<std::shared_ptr<NSManagedObject>>&)> apply;
        std::map<double, std::string> expectedChanges;  // order -> title; "<gone>" for a deleted book
    };
    const std::vector<Change> changes = {
        {"an edit of a repeated text",
         [](auto&, auto& books) { books[3]->setValue(std::string("Edited"), "title"); },
         {{3, "Edited"}}},
        {"an edit to another repeated text",
         [](auto&, auto& books) { books[4]->setValue(std::string("Title 1"), "title"); },
         {{4, "Title 1"}}},
        {"an edit to none",
         [](auto&, auto& books) { books[5]->setValue(platform::Value(), "title"); },
         {{5, "<nil>"}}},
        {"a deletion",
         [](auto& context, auto& books) { context.deleteObject(books[6]); },
         {{6, "<gone>"}}},
        {"a new book with a repeated text",
         [](auto& context, auto&) {
             auto book = context.insertNewObjectForEntityForName("Book");
             book->setValue(std::string("Title 0"), "title");
             book->setValue(1000.0, "order");
         },
         {{1000, "Title 0"}}},
    };
    for (const auto& change : changes) {
        const auto path = storePath(std::string("Shared-") + std::to_string(&change - changes.data()) + ".sqlite");
        std::map<double, std::string> expected;
        {
            auto stack = openStack(path, makeLibraryModel());
            for (int i = 0; i < kBooks; ++i) {
                auto book = stack.context->insertNewObjectForEntityForName("Book");
                book->setValue("Title " + std::to_string(i % 3), "title");
                book->setValue(static_cast<double>(i), "order");
                expected[i] = "Title " + std::to_string(i % 3);
            }
            ASSERT_TRUE(stack.context->save()) << change.name;
        }
        for (const auto& [order, title] : change.expectedChanges) {
            if (title == "<gone>") expected.erase(order);
            else expected[order] = title;
        }
        {
            // A new context: every book is read from the store, the titles shared.
            auto stack = openStack(path, makeLibraryModel());
            auto books = fetch(*stack.context, "Book", {}, {}, {NSSortDescriptor("order", true)});
            ASSERT_EQ(books.size(), static_cast<size_t>(kBooks)) << change.name;
            change.apply(*stack.context, books);
            std::map<double, std::string> seen;
            for (const auto& book : fetch(*stack.context, "Book"))
                seen[book->valueForKey("order").real().value_or(-1)] = book->valueForKey("title").stringOr("<nil>");
            EXPECT_EQ(seen, expected) << change.name << ", before the save";
            ASSERT_TRUE(stack.context->save()) << change.name;
            books.clear();
        }
        EXPECT_EQ(storedTitles(path), expected) << change.name << ", read again";
    }
}

}  // namespace
}  // namespace kestrin::test
