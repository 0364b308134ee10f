// A save that lets other work finish between writing its changes and
// committing them: the step runs while the transaction is open and nothing
// of it is visible yet; its refusal leaves the store and the context as any
// failed save does.
#include <optional>

#include "platform/coredata/CoreDataErrors.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::Error;

class SaveBeforeCommitTest : public CoreDataTest {
protected:
    // The name of the one author as another connection reads it now.
    std::string storedName() {
        auto reader = openStack(storePath(), makeLibraryModel());
        const auto authors = fetch(*reader.context, "Author");
        return authors.size() == 1 ? authors.front()->valueForKey("name").stringOr("<nil>") : "<none>";
    }
};

TEST_F(SaveBeforeCommitTest, TheStepRunsBeforeTheCommitAndItsRefusalWritesNothing) {
    struct Case {
        const char* what;
        bool answer;
        const char* stored;  // after the save
    };
    const std::vector<Case> cases = {
        {"the step agrees", true, "new"},
        {"the step refuses", false, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto stack = openStack(storePath(), makeLibraryModel());
        auto author = stack.context->insertNewObjectForEntityForName("Author");
        author->setValue("old", "name");
        ASSERT_TRUE(stack.context->save());
        author->setValue("new", "name");

        std::optional<std::string> seenDuringStep;
        Error error;
        const bool saved = stack.context->save(&error, [&](Error* stepError) {
            seenDuringStep = storedName();
            if (c.answer) return true;
            return platform::fail(stepError, Error::withDescription("Test", 7, "the files are not in place"));
        });

        EXPECT_EQ(saved, c.answer);
        EXPECT_EQ(seenDuringStep, std::optional<std::string>("old"));
        EXPECT_EQ(storedName(), c.stored);
        // A refused save keeps the change, and a later save writes it.
        EXPECT_EQ(stack.context->hasChanges(), !c.answer);
        EXPECT_EQ(author->valueForKey("name").stringOr(""), "new");
        if (!c.answer) {
            EXPECT_EQ(error.code, 7);
            ASSERT_TRUE(stack.context->save());
            EXPECT_EQ(storedName(), "new");
        }
        stack.context->deleteObject(author);
        ASSERT_TRUE(stack.context->save());
    }
}

TEST_F(SaveBeforeCommitTest, TheStepIsNotCalledWhenTheChangesCannotBeWritten) {
    auto stack = openStack(storePath(), makeLibraryModel());
    // An author without its required name fails validation before anything is written.
    stack.context->insertNewObjectForEntityForName("Author");
    bool called = false;
    Error error;
    EXPECT_FALSE(stack.context->save(&error, [&](Error*) { return called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(error.code, platform::NSValidationMissingMandatoryPropertyError);
    EXPECT_EQ(storedName(), "<none>");
}

}  // namespace
}  // namespace kestrin::test
