// Fetches for "ATTRIBUTE == text" inside a transaction: the changed objects
// are found through the index of changed objects by text, and must be
// exactly those a scan of every changed object finds, whatever happened to
// them in between (inserted, renamed, changed elsewhere, deleted, saved or
// rolled back).
#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/coredata/NSManagedObjectContext.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::NSManagedObject;
using Objects = std::vector<std::shared_ptr<NSManagedObject>>;

struct Case {
    const char* name;
    // One step a line: "insert T", "rename T U", "touch T", "delete T",
    // "save", "rollback". The stored books "S1" and "S2" exist before.
    std::vector<const char*> steps;
    // Title -> books found with it at the end.
    std::vector<std::pair<const char*, size_t>> expected;
};

const std::vector<Case> kCases = {
    {"an inserted book is found by its title", {"insert N1"}, {{"N1", 1}, {"S1", 1}, {"X", 0}}},
    {"an inserted book renamed is found only by its new title",
     {"insert N1", "rename N1 N2"},
     {{"N1", 0}, {"N2", 1}}},
    {"a stored book renamed is found only by its new title", {"rename S1 R1"}, {{"S1", 0}, {"R1", 1}, {"S2", 1}}},
    {"renamed back and forth", {"rename S1 R1", "rename R1 S1", "rename S1 R2"}, {{"S1", 0}, {"R1", 0}, {"R2", 1}}},
    {"a stored book changed elsewhere keeps its title", {"touch S1"}, {{"S1", 1}}},
    {"a book renamed to a title another holds: both", {"insert N1", "rename S2 N1"}, {{"N1", 2}, {"S2", 0}}},
    {"deleted books are not found", {"insert N1", "delete N1", "delete S1"}, {{"N1", 0}, {"S1", 0}, {"S2", 1}}},
    {"after a save the saved titles are found", {"insert N1", "rename S1 R1", "save", "insert N2"},
     {{"N1", 1}, {"R1", 1}, {"S1", 0}, {"N2", 1}}},
    {"after a rollback nothing unsaved is found",
     {"insert N1", "rename S1 R1", "rollback"},
     {{"N1", 0}, {"R1", 0}, {"S1", 1}}},
    {"changes after a rollback are found", {"insert N1", "rollback", "insert N1", "rename S2 R2"},
     {{"N1", 1}, {"R2", 1}, {"S2", 0}}},
    {"a rename after a save", {"insert N1", "save", "rename N1 N3"}, {{"N1", 0}, {"N3", 1}}},
};

class ChangedValueIndexTest : public CoreDataTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        CoreDataTest::SetUp();
        stack_ = std::make_unique<Stack>(openStack(storePath(), makeLibraryModel()));
        for (const char* title : {"S1", "S2"}) insert(title);
        ASSERT_TRUE(context().save());
    }

    platform::NSManagedObjectContext& context() { return *stack_->context; }

    void insert(const std::string& title) {
        auto book = context().insertNewObjectForEntityForName("Book");
        ASSERT_TRUE(book->setValue(title, "title"));
    }
    std::shared_ptr<NSManagedObject> one(const std::string& title) {
        auto found = fetch(context(), "Book", "title == %@", {title});
        return found.empty() ? nullptr : found.front();
    }

    void run(const std::string& step) {
        std::istringstream words(step);
        std::string verb, title, to;
        words >> verb >> title >> to;
        if (verb == "insert") return insert(title);
        if (verb == "save") {
            ASSERT_TRUE(context().save());
            return;
        }
        if (verb == "rollback") return context().rollback();
        auto book = one(title);
        ASSERT_TRUE(book) << step;
        if (verb == "rename") {
            ASSERT_TRUE(book->setValue(to, "title"));
        } else if (verb == "touch") {
            ASSERT_TRUE(book->setValue(platform::Value(book->valueForKey("order").realOr(0) + 1), "order"));
        } else if (verb == "delete") {
            context().deleteObject(book);
        }
    }

    // The look-up through the index against a scan of every changed object
    // (an OR is never answered through the index), as titles in key order.
    void expectIndexAgreesWithAScan(const std::string& title) {
        SCOPED_TRACE(title);
        auto indexed = names(fetch(context(), "Book", "title == %@", {title}), "title");
        auto scanned = names(fetch(context(), "Book", "title == %@ OR title == %@", {title, title}), "title");
        EXPECT_EQ(indexed, scanned);
        auto conjunction = names(fetch(context(), "Book", "order >= 0 AND title == %@", {title}), "title");
        auto scannedConjunction =
            names(fetch(context(), "Book", "order >= 0 AND (title == %@ OR title == %@)", {title, title}), "title");
        EXPECT_EQ(conjunction, scannedConjunction);
    }

    std::unique_ptr<Stack> stack_;
};

TEST_P(ChangedValueIndexTest, LookUpsByTitleFindExactlyWhatAScanFinds) {
    const Case& test = GetParam();
    std::vector<std::string> titles = {"S1", "S2"};
    for (const auto& [title, count] : test.expected) titles.push_back(title);
    // The index is made at the first look-up and kept in step from then on.
    for (const auto& title : titles) expectIndexAgreesWithAScan(title);
    for (const char* step : test.steps) {
        SCOPED_TRACE(step);
        run(step);
        for (const auto& title : titles) expectIndexAgreesWithAScan(title);
    }
    for (const auto& [title, count] : test.expected)
        EXPECT_EQ(fetch(context(), "Book", "title == %@", {std::string(title)}).size(), count) << title;
}

INSTANTIATE_TEST_SUITE_P(Sequences, ChangedValueIndexTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
}  // namespace kestrin::test
