// A category created in a store from another category, at a place among the
// store's categories, copying or moving the source's items.
#include <filesystem>
#include <set>

#include "crypto/DataKeyFactory.h"
#include "items/ContextManagement+CategoryCreation.h"
#include "items/ContextManagement+InteractionControllers.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "tests/items/CategoryCardsFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using CIC = CategoryInteractionController;

// A category of the local store with two cards and a document; the Dropbox
// store holds the categories D-A, D-B and D-C in that order.
class CategoryCreationTest : public CategoryCardsTest {
protected:
    // Only D-B and D-C are added here; D-A is already in the Dropbox store. Their orders 2.0 and
    // 3.0 place them after it. The source commits its icon before it receives its items, and ends
    // with three: two cards and the document.
    void SetUp() override {
        CategoryCardsTest::SetUp();
        addCategory(*local(), "SRC", 4);
        addCategory(*dropbox, "D-B", 2.0);
        addCategory(*dropbox, "D-C", 3.0);
        save(*local());
        save(*dropbox);
        source = categoryIC("SRC");
        source->setIcon("IMG_UUID/SRC.png");  // a picture of its own
        source->setIconImage(icon);
        ASSERT_TRUE(source->commitChangesWithChangeNotification(false));
        addCardsAndDocument(source, document);
        ASSERT_EQ(source->itemCount(), 3);
    }

    // The categories of the store in their order, by name.
    std::vector<std::string> names(const ContextObject& store) {
        // A listing that fails yields an empty vector, which then shows up as a mismatch in the
        // caller's comparison.
        std::vector<std::string> out;
        const auto categories = InteractionControllers::categoryICsInContextFile(Vault::app(), store, nullptr);
        for (const auto& category : categories.value_or(InteractionControllers::CategoryICs{}))
            out.push_back(category->localizedName().value_or("?"));
        return out;
    }
    // The first item that yields a clear file decides the answer, which is enough as the source
    // holds a single document. A category without such an item gives false.
    bool documentReadable(const CIC& category) {
        for (const auto& itemIC : category.itemICInCategory())
            if (auto clear = itemIC->fileNotEncryptedOnDisk(false))
                return platform::NSFileManager::contentsAtPath(*clear) == document;
        return false;
    }
    std::set<fs::path> categoryFolders(const ContextObject& store) {
        std::set<fs::path> out;
        // "X" need not exist: its folder's URL is built only to reach the parent, which holds the
        // folders of all the store's categories.
        auto root = file_structure::URLForCategoryDir("X", store, false)->parent_path();
        for (const auto& entry : fs::directory_iterator(root)) out.insert(entry.path());
        return out;
    }
    // Turns the callback into a return value. The lambda writes to a local by reference, so it
    // must run before createCategory returns. If no answer came, the expectation fails and the
    // caller gets false with a null category instead of reading an empty optional.
    std::pair<bool, std::shared_ptr<CIC>> create(size_t index, bool copyOption) {
        std::optional<std::pair<bool, std::shared_ptr<CIC>>> answer;
        CategoryCreation::createCategory(*registry, source, index, copyOption, dropbox,
                                         [&](bool complete, auto created) { answer.emplace(complete, created); });
        EXPECT_TRUE(answer) << "answered before returning";
        return answer.value_or(std::pair<bool, std::shared_ptr<CIC>>{false, nullptr});
    }

    const platform::Bytes document = platform::toBytes("%PDF-1.4 the document's own bytes");
    const platform::Bytes icon = platform::toBytes("\x89PNG the icon's bytes");
    std::shared_ptr<CIC> source;
};

// The index is a position among the three existing categories. 0 puts the new one first and 2 puts
// it between D-B and D-C. 3 equals the count and appends, and 99, beyond the end, does the same.
TEST_F(CategoryCreationTest, TheNewCategoryTakesThePlaceAskedFor) {
    struct Case {
        size_t index;
        std::vector<std::string> order;
    };
    const std::vector<Case> cases = {
        {0, {"Category SRC", "Category D-A", "Category D-B", "Category D-C"}},
        {2, {"Category D-A", "Category D-B", "Category SRC", "Category D-C"}},
        {3, {"Category D-A", "Category D-B", "Category D-C", "Category SRC"}},
        {99, {"Category D-A", "Category D-B", "Category D-C", "Category SRC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        std::shared_ptr<CIC> created;
        CategoryCreation::insertNewCategoryAmonstExistingCategoryFromModel(*registry, source, dropbox, c.index,
                                                                           [&](auto copy) { created = copy; });
        ASSERT_TRUE(created);
        EXPECT_EQ(names(*dropbox), c.order);
        EXPECT_EQ(created->context(), dropbox);
        // The copy shows the source's name but has an identifier of its own, and with it its own
        // folder and files.
        EXPECT_NE(created->catID(), source->catID());
        EXPECT_FALSE(dropbox->moc()->hasChanges()) << "saved";
        EXPECT_TRUE(fs::exists(*file_structure::URLForCategoryInfo(*created->catID(), *dropbox)));
        // Each case expects to start from D-A, D-B and D-C alone, so the category just made is
        // removed again before the next index.
        ASSERT_TRUE(created->deleteCatWithDBCommitAndNotifyRemoteSynchSystem(true, true));
    }
}

TEST_F(CategoryCreationTest, ACopyBringsCopiesOfEveryItemAndLeavesTheSource) {
    // The source is given the web-login role first, so that the end of the test can tell whether a
    // copy wrongly takes it over.
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value("SRC"), "webLoginCategoryID");
    const auto before = titles(*source);
    auto [complete, copy] = create(1, true);
    ASSERT_TRUE(complete);
    ASSERT_TRUE(copy);
    EXPECT_EQ(names(*dropbox), (std::vector<std::string>{"Category D-A", "Category SRC", "Category D-B",
                                                          "Category D-C"}));
    EXPECT_EQ(titles(*copy), before);
    EXPECT_TRUE(documentReadable(*copy));
    auto iconURL = file_structure::URLForCategoryIcon(*copy->catID(), *dropbox);
    ASSERT_TRUE(iconURL);
    // The icon file is stored sealed, so it is decrypted with the shared configuration key before
    // being compared with the picture set in SetUp.
    EXPECT_EQ(file_structure::unecryptedDataWithDeviceID(*iconURL, std::string(DataKeyFactory::kConfigurationDeviceID),
                                                         *Vault::app()->dataKeys()),
              icon)
        << "the icon came along";

    // The source is whole, and keeps the web-login role.
    ASSERT_TRUE(categoryIC("SRC"));
    EXPECT_EQ(titles(*categoryIC("SRC")), before);
    EXPECT_TRUE(documentReadable(*categoryIC("SRC")));
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->stringForKey("webLoginCategoryID"), "SRC");
}

// A move is a copy followed by the removal of the source, which happens only when every item
// arrived. The web-login role then passes to the new category.
TEST_F(CategoryCreationTest, AMoveBringsEveryItemThenRemovesTheSource) {
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value("SRC"), "webLoginCategoryID");
    const auto before = titles(*source);
    auto [complete, moved] = create(0, false);
    ASSERT_TRUE(complete);
    ASSERT_TRUE(moved);
    EXPECT_EQ(names(*dropbox).front(), "Category SRC");
    EXPECT_EQ(titles(*moved), before);
    EXPECT_TRUE(documentReadable(*moved));
    EXPECT_FALSE(categoryIC("SRC"));
    // Counting by CAT_NAME shows that the item records went too; a missing category alone would
    // not reveal orphans left in the local store.
    EXPECT_EQ(registry->itemCountInContext(
                  *local(), platform::NSPredicate::predicateWithFormat("CAT_NAME == %@", {platform::Value("SRC")})),
              0u);
    // The setting holds an identifier, and the moved category has a new one, so the stored value
    // must be rewritten for the role to survive the move.
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->stringForKey("webLoginCategoryID"), moved->catID());
}

// A partial move answers false yet still hands over the created category. The source stays with
// its records and its role, so nothing is lost.
TEST_F(CategoryCreationTest, AMoveThatCouldNotBringEveryItemKeepsTheSource) {
    // A record whose folder is missing: its documents cannot be brought over.
    addItem(*local(), "NO-FOLDER", "SRC");
    save(*local());
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value("SRC"), "webLoginCategoryID");
    auto [complete, moved] = create(0, false);
    EXPECT_FALSE(complete);
    ASSERT_TRUE(moved);
    // Four titles: the two cards, the document and the record without a folder, which arrives even
    // though its files could not.
    EXPECT_EQ(titles(*moved).size(), 4u) << "what arrived is readable in the target";
    ASSERT_TRUE(categoryIC("SRC"));
    EXPECT_TRUE(registry->itemInContextWithItemID(*local(), "NO-FOLDER"));
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->stringForKey("webLoginCategoryID"), "SRC");
}

// When the new category itself cannot be saved, the answer is false with no category, unlike a
// partial move. Its record and its folder must both be gone again.
TEST_F(CategoryCreationTest, ACopyThatCannotBeSavedLeavesNothingBehind) {
    const auto folders = categoryFolders(*dropbox);
    const auto before = names(*dropbox);
    // Only the rename that would put category-info.plist in place fails, as on a full disk; 0 lets
    // every other file through.
    platform::NSFileManager::setFaultBeforeRename(
        [](const fs::path& target) { return target.filename() == "category-info.plist" ? ENOSPC : 0; });
    for (const bool copyOption : {true, false}) {
        SCOPED_TRACE(copyOption ? "copy" : "move");
        auto [complete, created] = create(1, copyOption);
        EXPECT_FALSE(complete);
        EXPECT_FALSE(created);
    }
    // The fault is lifted before the checks, because the save further down must be free to write
    // whatever might still be pending.
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_EQ(names(*dropbox), before);
    // Comparing the sets of folders catches a directory left on disk that no record names, which
    // the list of categories would not show.
    EXPECT_EQ(categoryFolders(*dropbox), folders);
    // A later save of the store persists nothing of them.
    ASSERT_TRUE(registry->availableDefaultContext());
    save(*dropbox);
    // Unsaved remains of the failed attempts would be written by the save above and raise this
    // count.
    EXPECT_EQ(registry->categoryCountInContext(*dropbox, nullptr), before.size());
    ASSERT_TRUE(categoryIC("SRC"));
    EXPECT_EQ(source->itemCount(), 3);

    // Nothing to copy from, or nowhere to copy to.
    std::optional<bool> answered;
    // A null source is still answered through the callback, with false, so a caller waiting for it
    // is not left hanging.
    CategoryCreation::createCategory(*registry, nullptr, 0, true, dropbox, [&](bool ok, auto) { answered = ok; });
    EXPECT_EQ(answered, false);
    // The model function returns nothing for a null target store, nor for a smart view used as the
    // source.
    EXPECT_FALSE(CategoryCreation::createCategoryICfromModel(*registry, source, nullptr));
    EXPECT_FALSE(CategoryCreation::createCategoryICfromModel(*registry, CIC::CategoryInteractionControllerSmartView(
                                                                            CIC::kAllCards),
                                                             dropbox));
}

}  // namespace
}  // namespace kestrin::test
