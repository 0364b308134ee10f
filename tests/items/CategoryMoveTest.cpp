/*
 * Moves a category to another store and checks both ends: what arrives there and what is left
 * behind. The fixture fills the category through its controller, and the tests then cover a
 * complete move, a move to the same store, a move in which one item fails, and a deletion.
 * Completions write to locals of the test that are read right after the call, so the answer has to
 * come before the call returns.
 */
#include <filesystem>

#include "items/ItemICFactory.h"
#include "platform/foundation/NSFileManager.h"
#include "store/NSURL+file_structure.h"
#include <unistd.h>
#include "tests/items/CategoryCardsFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using CIC = CategoryInteractionController;

// A category of the local store with two cards and a document, moved to the Dropbox store.
class CategoryMoveTest : public CategoryCardsTest {
protected:
    void SetUp() override {
        CategoryCardsTest::SetUp();
        addCategory(*local(), "MV", 4);
        save(*local());
        source = categoryIC("MV");
        addCardsAndDocument(source, document);
        // A fatal failure in SetUp keeps the test body from running, so the later counts can rely
        // on three items.
        ASSERT_EQ(source->itemCount(), 3);
    }

    // The app's current category, which a move makes the moved one.
    static CurrentCategoryManager& current() { return *CurrentCategoryManager::sharedInstance(); }

    const platform::Bytes document = platform::toBytes("%PDF-1.4 the document's own bytes");
    std::shared_ptr<CIC> source;
};

TEST_F(CategoryMoveTest, MovesItemsAndDocumentsThenRemovesTheSource) {
    const auto before = titles(*source);
    // A setting that refers to the category by its identifier. The move gives the category a new
    // one, so the setting has to follow, which is checked at the end.
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value("MV"), "webLoginCategoryID");
    bool answered = false, ok = false;
    std::shared_ptr<CIC> moved;
    source->changeContextToWithCompletion(dropbox, current(), [&](bool success, std::shared_ptr<CIC> result) {
        answered = true;
        ok = success;
        moved = result;
    });
    ASSERT_TRUE(answered);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->context(), dropbox);
    EXPECT_NE(moved->catID(), "MV");
    EXPECT_EQ(moved->localizedName(), "Category MV");

    // Everything readable in the target: titles and the document's bytes.
    EXPECT_EQ(titles(*moved), before);
    // Items that give no file are passed over. Without the flag the test would also pass if no
    // item gave one, as the comparison in the loop would never run.
    bool documentFound = false;
    for (const auto& itemIC : moved->itemICInCategory()) {
        if (auto clear = itemIC->fileNotEncryptedOnDisk(false)) {
            EXPECT_EQ(platform::NSFileManager::contentsAtPath(*clear), document);
            documentFound = true;
        }
    }
    EXPECT_TRUE(documentFound);

    // The source is gone, with its items.
    EXPECT_FALSE(categoryIC("MV"));
    // The count goes to the store by CAT_NAME, because items left without their category would not
    // show through any controller.
    EXPECT_EQ(registry->itemCountInContext(
                  *local(), platform::NSPredicate::predicateWithFormat("CAT_NAME == %@", {platform::Value("MV")})),
              0u);
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->stringForKey("webLoginCategoryID"), moved->catID());
    EXPECT_EQ(current().category()->catID(), moved->catID());
}

TEST_F(CategoryMoveTest, SameStoreMovesNothing) {
    // Starts as true, so the false expected below can only come from the completion.
    bool ok = true;
    std::shared_ptr<CIC> answeredIC;
    source->changeContextToWithCompletion(local(), current(), [&](bool success, auto result) {
        ok = success;
        answeredIC = result;
    });
    EXPECT_FALSE(ok);
    // The answer hands back the very controller that was asked, not a copy of it.
    EXPECT_EQ(answeredIC, source);
    EXPECT_EQ(source->itemCount(), 3);
}

TEST_F(CategoryMoveTest, SourceStaysWhenAnItemCouldNotMove) {
    // A record whose folder is missing: its documents cannot be brought over.
    addItem(*local(), "NO-FOLDER", "MV");
    save(*local());
    bool ok = true;
    source->changeContextToWithCompletion(dropbox, current(), [&](bool success, auto) { ok = success; });
    EXPECT_FALSE(ok);
    ASSERT_TRUE(categoryIC("MV"));
    EXPECT_TRUE(registry->itemInContextWithItemID(*local(), "NO-FOLDER"));
    // What arrived is readable in the target.
    auto copies = registry->categoryInContextFile(
        *dropbox, platform::NSPredicate::predicateWithFormat("NAME == %@", {platform::Value("Category MV")}));
    // The copy has an identifier of its own, so it is looked up by its name, which the move keeps.
    // Exactly one may exist.
    ASSERT_TRUE(copies && copies->size() == 1);
    auto arrived = CIC::CategoryInteractionControllerWithCat(copies->front());
    // The expected counts overlap: the three items of the setup and NO-FOLDER make four in the
    // target, while NO-FOLDER also stays in the source.
    EXPECT_EQ(titles(*arrived).size(), 4u);
    EXPECT_EQ(titles(*source).size(), 1u);  // only the one that could not move
}

TEST_F(CategoryMoveTest, DeleteRemovesItemsFilesAndDependentSearchViews) {
    auto smartViews = registry->availableSmartViews();
    // The search view lives in the smart view store, not beside the category it is limited to, so
    // deleting MV has to reach into a second store.
    auto searchView = addCategory(*smartViews, "SV-MV", 1);
    searchView->setis_smartview(true);
    searchView->setsmartview_type(CIC::kSearchView);
    searchView->setcatID_search(std::string("MV"));
    save(*smartViews);
    ASSERT_TRUE(source->commitChangesWithChangeNotification(false));
    source->changesOccuredImpactingCatContent(false);
    ASSERT_TRUE(source->commitChangesWithChangeNotification(false));
    const auto folder = *file_structure::URLForCategoryDir("MV", *local(), false);
    // If the folder were not there now, its absence after the deletion would prove nothing. The
    // path is taken beforehand, while the category still exists.
    ASSERT_TRUE(fs::exists(folder));

    // A pseudo view answers false to a deletion, and the attempt must not stop the real category
    // from being deleted next.
    EXPECT_FALSE(view(CIC::kAllCards)->deleteCatWithDBCommitAndNotifyRemoteSynchSystem(true, true));
    ASSERT_TRUE(source->deleteCatWithDBCommitAndNotifyRemoteSynchSystem(true, true));
    EXPECT_FALSE(categoryIC("MV"));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(categoryIC("SV-MV", smartViews));
    EXPECT_EQ(registry->itemCountInContext(
                  *local(), platform::NSPredicate::predicateWithFormat("CAT_NAME == %@", {platform::Value("MV")})),
              0u);
}

}  // namespace
}  // namespace kestrin::test
