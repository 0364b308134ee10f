#include "platform/coredata/HighestValueWatches.h"

#include <random>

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
        std::optional<double> highest;
        platform::Error error;
        EXPECT_TRUE(context.highestValue(booksTitled(title), "order", highest, &error)) << error.localizedDescription();
        return highest;
    }
    static std::optional<double> readAfresh(NSManagedObjectContext& context, const std::string& title) {
        std::optional<double> highest;
        for (const auto& book : fetch(context, "Book", "title==%@", {Value(title)}))
            if (auto value = book->valueForKey("order").real(); value && (!highest || *value > *highest))
                highest = value;
        return highest;
    }
};

TEST_F(HighestValueWatchesTest, FollowsWritesThatRaiseLowerOrMoveTheHolder) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto& c = *s.context;
    EXPECT_EQ(asked(c, "A"), std::nullopt);
    auto first = c.insertNewObjectForEntityForName("Book");
    first->setValue(std::string("A"), "title");
    EXPECT_EQ(asked(c, "A"), std::nullopt) << "a matching book without order has no value";
    first->setValue(3.5, "order");
    EXPECT_EQ(asked(c, "A"), 3.5);
    auto second = c.insertNewObjectForEntityForName("Book");
    second->setValue(9.0, "order");
    EXPECT_EQ(asked(c, "A"), 3.5) << "not matching yet";
    second->setValue(std::string("A"), "title");
    EXPECT_EQ(asked(c, "A"), 9.0) << "matching now, and higher";
    second->setValue(1.0, "order");
    EXPECT_EQ(asked(c, "A"), 3.5) << "the holder went lower";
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
    other->setPersistentStoreCoordinator(s.coordinator);

    std::mt19937 random(20261214);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::string titles[] = {"A", "B"};
    std::vector<std::shared_ptr<NSManagedObject>> books;
    for (int step = 0; step < 600; ++step) {
        const int action = pick(100);
        if (action < 25 || books.empty()) {
            auto book = c.insertNewObjectForEntityForName("Book");
            if (pick(4)) book->setValue(titles[pick(2)], "title");
            if (pick(4)) book->setValue(static_cast<double>(pick(50)), "order");
            books.push_back(book);
        } else if (action < 55) {
            books[static_cast<size_t>(pick(static_cast<int>(books.size())))]->setValue(
                pick(6) ? Value(static_cast<double>(pick(60))) : Value(), "order");
        } else if (action < 75) {
            books[static_cast<size_t>(pick(static_cast<int>(books.size())))]->setValue(
                pick(6) ? Value(titles[pick(2)]) : Value(), "title");
        } else if (action < 82) {
            c.deleteObject(books[static_cast<size_t>(pick(static_cast<int>(books.size())))]);
        } else if (action < 88) {
            ASSERT_TRUE(c.save());
        } else if (action < 91) {
            c.rollback();
        } else {
            auto book = other->insertNewObjectForEntityForName("Book");
            book->setValue(titles[pick(2)], "title");
            book->setValue(static_cast<double>(pick(80)), "order");
            ASSERT_TRUE(other->save());
        }
        std::erase_if(books, [](const auto& b) { return !b->hasManagedObjectContext(); });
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
    EXPECT_EQ(asked(*s.context, "A"), 2.0);
    auto elsewhere = openStack(storePath(), makeLibraryModel());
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
    request.setPredicate(NSPredicate::predicateWithFormat("author.name==%@", {Value("Ada")}));
    std::optional<double> highest;
    ASSERT_TRUE(c.highestValue(request, "order", highest));
    EXPECT_EQ(highest, 4.0);
    author->setValue(std::string("Bea"), "name");
    ASSERT_TRUE(c.highestValue(request, "order", highest));
    EXPECT_EQ(highest, std::nullopt) << "a write to the related object changes the answer";
}

}  // namespace
}  // namespace kestrin::test
