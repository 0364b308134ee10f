/*
 * Runs importFilesAtIndexWithCompletion against a category seeded with two saved cards, through a
 * helper that turns its completion into a plain value. The tests compare the category's titles in
 * order and, where private copies matter, a listing of the temporary folder taken before and
 * after. They cover an import at a middle position, imports refused as a whole, and commits made
 * to fail by a hook in the file manager. The inherited changes list is emptied after seeding, so
 * it holds only what the import posts.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "items/ItemICFactory.h"
#include "platform/foundation/NSBundle.h"
#include "store/NSURL+file_structure.h"
#include "tests/items/ItemCommitFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using CIC = CategoryInteractionController;

// Files brought into the local category, which already holds two cards.
class CategoryImportTest : public ItemCommitTest {
protected:
    void SetUp() override {
        ItemCommitTest::SetUp();
        ItemICFactory::setWarningPresenter([](const std::string&, const std::string&) {});
        // The cards are committed one after the other, and the tests count on that order: position
        // 1 lies between them, position 2 after both.
        for (const char* title : {"Card A", "Card B"}) {
            auto card = newItem(kEmailTemplate);
            ASSERT_TRUE(card && card->setTitle(std::string(title)));
            ASSERT_TRUE(card->commitChangesWithChangeNotification(false));
        }
        // Whatever the seeding posted is dropped, otherwise the later checks on the size of
        // changes would count it too.
        changes.clear();
    }

    // A completion that never ran and a refusal both leave ok false; answered tells them apart.
    struct Result {
        bool answered = false;
        bool ok = false;
        std::optional<std::string> message;
    };
    static Result import(CIC& category, const std::vector<fs::path>& files, size_t position) {
        Result result;
        // The lambda writes to a local by reference and the local is returned right after the
        // call, so the completion must run before importFilesAtIndexWithCompletion returns. A
        // later answer would write to a dead object.
        category.importFilesAtIndexWithCompletion(files, position, [&](bool ok, std::optional<std::string> message) {
            result.answered = true;
            result.ok = ok;
            result.message = std::move(message);
        });
        return result;
    }
    static std::vector<std::string> titles(const CIC& category) {
        std::vector<std::string> out;
        // An item without a title shows as "?" instead of being skipped, so the list keeps one
        // entry per item and positions still count.
        for (const auto& item : category.itemICInCategory()) out.push_back(item->title().value_or("?"));
        return out;
    }
    // The private copies waiting in the temporary folder.
    static std::set<std::string> temporaryFiles() {
        std::set<std::string> names;
        const fs::path folder = file_structure::URLForTempConfig();
        // directory_iterator throws on a folder that does not exist, so a missing folder reads as
        // an empty set.
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder)) {
                // Only the extensions of the documents these tests import count, so other content
                // of the folder does not disturb the comparison of before and after.
                const auto extension = entry.path().extension();
                if (extension == ".pdf" || extension == ".jpg") names.insert(entry.path().filename().string());
            }
        return names;
    }
};

TEST_F(CategoryImportTest, APdfAndAPictureBecomeItemsOfTheCategoryAtThePosition) {
    const auto pdf = incomingFile("Tax return.pdf", "%PDF-1.4 the return");
    const auto picture = incomingFile("Holiday.jpg", "jpeg bytes");
    const auto category = categoryIC();
    const auto temporaryBefore = temporaryFiles();

    // The third path was never created. A missing file among usable ones is passed over: the
    // answer is still true and carries no message.
    auto result = import(*category, {pdf, picture, incoming / "missing.pdf"}, 1);
    ASSERT_TRUE(result.answered);
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.message);
    // Between the first and the second card, in the order given.
    EXPECT_EQ(titles(*category), (std::vector<std::string>{"Card A", "Tax return", "Holiday", "Card B"}));
    // Card A keeps index 0 and the first file lands at the position asked for, so the PDF is at 1
    // and the picture at 2.
    const auto items = category->itemICInCategory();
    EXPECT_EQ(readFile(*items[1]->urlForFileType(FileTypeFileDocument)).empty(), false);
    EXPECT_EQ(items[2]->fileName(), "Holiday.jpg");
    EXPECT_FALSE(local()->moc()->hasChanges()) << "every new item is saved";
    // The caller's files stay; the private copies were consumed by the commits.
    EXPECT_EQ(readFile(pdf), bytes("%PDF-1.4 the return"));
    EXPECT_EQ(readFile(picture), bytes("jpeg bytes"));
    EXPECT_EQ(temporaryFiles(), temporaryBefore);
    // One count notification for the category, none per item.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0]["catList"], platform::Value(platform::Value::Array{platform::Value(kCategoryID)}));
    EXPECT_FALSE(changes[0].contains("itemList"));
}

TEST_F(CategoryImportTest, RefusedImportsAnswerWhy) {
    struct Case {
        const char* name;
        std::shared_ptr<CIC> category;
        std::vector<fs::path> files;
        std::string message;
    };
    // The smart view gets a PDF that a real category accepts, so only the target can cause that
    // refusal. The second case turns this round: a real category, with a path that does not exist
    // and an extension that is not accepted.
    const std::vector<Case> cases = {
        {"smart view", CIC::CategoryInteractionControllerSmartView(CIC::kAllCards),
         {incomingFile("a.pdf", "pdf")}, "Files cannot be imported into this category"},
        {"no accepted file", categoryIC(), {incoming / "missing.pdf", incomingFile("old.vqbk", "zip")},
         "File format not supported"},
        {"nothing given", categoryIC(), {}, "File format not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = import(*c.category, c.files, 0);
        ASSERT_TRUE(result.answered);
        EXPECT_FALSE(result.ok);
        // The message is an optional compared with a string, so a refusal without a message fails
        // here too.
        EXPECT_EQ(result.message, platform::NSLocalizedString(c.message));
        // The real category is fetched anew in each round, so the smart view case also proves that
        // nothing slipped into it.
        EXPECT_EQ(titles(*categoryIC()), (std::vector<std::string>{"Card A", "Card B"}));
        EXPECT_TRUE(changes.empty());
    }
    EXPECT_TRUE(fs::exists(incoming / "a.pdf"));
}

TEST_F(CategoryImportTest, AFileWhoseItemCannotBeSavedLeavesNoItemAndKeepsTheFile) {
    const auto first = incomingFile("First.pdf", "first");
    const auto second = incomingFile("Second.pdf", "second");
    const auto temporaryBefore = temporaryFiles();
    // The first item's info file cannot be written: its commit fails.
    int infoWrites = 0;
    // The hook returns 0 to let a rename go ahead and an errno value to make it fail. The counter
    // is only reached for item-info.plist, so renames of other files do not use up the failure:
    // the first such write sees 0 and gets EIO, the next sees 1 and passes.
    platform::NSFileManager::setFaultBeforeRename([&infoWrites](const fs::path& target) {
        return target.filename() == "item-info.plist" && infoWrites++ == 0 ? EIO : 0;
    });
    auto category = categoryIC();
    auto result = import(*category, {first, second}, 2);
    // The hook outlives this scope unless cleared, and it refers to the local infoWrites. It is
    // removed before the ASSERT below, which may leave the test early.
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    ASSERT_TRUE(result.answered);
    EXPECT_TRUE(result.ok) << "a partly successful import keeps what was made";
    EXPECT_EQ(titles(*category), (std::vector<std::string>{"Card A", "Card B", "Second"}));
    EXPECT_EQ(readFile(first), bytes("first"));
    EXPECT_EQ(temporaryFiles(), temporaryBefore) << "no private copy is left behind";
    // Nothing half-made waits in the store for a later save.
    EXPECT_FALSE(local()->moc()->hasChanges());

    // Every file failing: nothing made, nothing lost.
    platform::NSFileManager::setFaultBeforeRename(
        [](const fs::path& target) { return target.filename() == "item-info.plist" ? EIO : 0; });
    // One failure out of two files still answered true above; here no item at all is made, and the
    // same call answers false.
    result = import(*category, {first}, 0);
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(titles(*category), (std::vector<std::string>{"Card A", "Card B", "Second"}));
    EXPECT_EQ(readFile(first), bytes("first"));
    EXPECT_EQ(temporaryFiles(), temporaryBefore);
}

}  // namespace
}  // namespace kestrin::test
