/*
 * Turns incoming files, stored records and existing items into item controllers, and checks what
 * becomes of the files behind them. A new item only refers to its incoming file until the commit
 * stores it, so a failed commit must leave that file in place. Copying or moving between stores
 * takes three steps in order: make the new item, transfer the documents under its ID, then commit
 * it. The transfer itself removes the source of a move, and only after its documents have arrived.
 */
#include <gtest/gtest.h>

#include "crypto/DataKeyFactory.h"
#include "store/ContextObject+Keys.h"
#include "store/ContextKey.h"
#include "store/Vault.h"
#include "tests/items/ItemCommitFixture.h"

namespace fs = std::filesystem;

namespace kestrin::test {

using ItemICFactoryTest = ItemCommitTest;

TEST_F(ItemICFactoryTest, IncomingFilesAreAcceptedOrRefusedByType) {
    int warnings = 0;
    ItemICFactory::setWarningPresenter([&](const std::string& title, const std::string& message) {
        ++warnings;
        EXPECT_EQ(title, "Warning");
        EXPECT_EQ(message, ItemICFactory::kUnsupportedWarningMessage);
    });
    // A folder with the extension of a document package is accepted as one item. The folder named
    // Archive.zip has an extension that does not stand for a package and is refused.
    fs::create_directories(incoming / "Report.pages");
    incomingFile("Report.pages/index.xml", "<doc/>");
    fs::create_directories(incoming / "Archive.zip");
    struct Case {
        std::string name;
        bool accepted;
        int warnings;
    };
    // An unknown type such as data.xyz is accepted with one warning. The refused cases give no
    // warning, so a null result is all the caller learns.
    for (const Case& c : {Case{"statement.pdf", true, 0}, Case{"photo.jpg", true, 0}, Case{"data.xyz", true, 1},
                          Case{"backup.vqbx", false, 0}, Case{"Report.pages", true, 0},
                          Case{"Archive.zip", false, 0}, Case{"missing.pdf", false, 0}}) {
        // The presenter adds to this one counter, so it is reset for each case.
        warnings = 0;
        auto path = incoming / c.name;
        // The two folders exist already and must not be overwritten by a file. The file
        // missing.pdf is left out on purpose, to test a path with nothing behind it.
        if (!fs::exists(path) && c.name != "missing.pdf") incomingFile(c.name, "content of " + c.name);
        auto item = ItemICFactory().createNewItemICWithFileURL(path, c.name, categoryIC());
        EXPECT_EQ(item != nullptr, c.accepted) << c.name;
        EXPECT_EQ(warnings, c.warnings) << c.name;
        if (item) {
            EXPECT_EQ(item->fileName(), c.name);
            EXPECT_EQ(item->title(), c.name);
            // Nothing is stored yet: the file waits for the commit.
            EXPECT_TRUE(item->cacheFileToImportToBeSaved());
        }
    }
    EXPECT_FALSE(ItemICFactory().createNewItemICWithFileURL(std::nullopt, "none", categoryIC()));
}

// Without the copy option the incoming package is the only copy, so the failed commit may not
// consume it. Creation still succeeds, because the link is first met when the package is stored.
TEST_F(ItemICFactoryTest, APackageThatCannotBeStoredKeepsItsOnlyCopy) {
    fs::create_directories(incoming / "Slides.key");
    incomingFile("Slides.key/slide1.xml", "<slide/>");
    // A link out of the package cannot be stored: the commit fails.
    incomingFile("elsewhere.txt", "not part of the package");
    fs::create_symlink(incoming / "elsewhere.txt", incoming / "Slides.key" / "link.txt");
    auto item = ItemICFactory().createNewItemICWithFileURL(incoming / "Slides.key", "Slides.key", categoryIC());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->item()->isPackageFile(), true);
    EXPECT_FALSE(item->commitChangesWithChangeNotification(false));
    EXPECT_TRUE(fs::exists(incoming / "Slides.key" / "slide1.xml"));
}

// The last argument asks for a temporary copy. The commit uses up that copy and never touches the
// caller's file.
TEST_F(ItemICFactoryTest, CopyOptionLeavesTheCallersFileInPlace) {
    auto source = incomingFile("keep.pdf", "keep me");
    auto item = ItemICFactory().createNewItemICWithFileURL(source, "keep.pdf", categoryIC(), true);
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->cacheFileToImport());
    EXPECT_NE(*item->cacheFileToImport(), source);
    // Taken by value before the commit, so the path can still be checked once the import is done.
    const auto temporary = *item->cacheFileToImport();
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    EXPECT_TRUE(fs::exists(source));
    EXPECT_FALSE(fs::exists(temporary)) << "the temporary copy is consumed";
    // Two imports of one name never share a temporary file.
    auto a = ItemICFactory().createNewItemICWithFileURL(source, "keep.pdf", categoryIC(), true);
    auto b = ItemICFactory().createNewItemICWithFileURL(source, "keep.pdf", categoryIC(), true);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a->cacheFileToImport(), *b->cacheFileToImport());
}

TEST_F(ItemICFactoryTest, StoredItemsGetTheControllerOfTheirKind) {
    auto file = ItemICFactory().createNewItemICWithFileURL(incomingFile("k.pdf", "k"), "k.pdf", categoryIC());
    ASSERT_TRUE(file && file->commitChangesWithChangeNotification(false));
    auto card = newItem();
    ASSERT_TRUE(card && card->commitChangesWithChangeNotification(false));
    EXPECT_TRUE(std::dynamic_pointer_cast<FileItemIC>(ItemICFactory().ItemInterationControllerWithItem(file->item())));
    auto plain = ItemICFactory().ItemInterationControllerWithItem(card->item());
    // The cast below gives null for a null pointer too, so without this check a failed creation
    // would look like a plain controller.
    ASSERT_TRUE(plain);
    EXPECT_FALSE(std::dynamic_pointer_cast<FileItemIC>(plain));
    EXPECT_FALSE(ItemICFactory().ItemInterationControllerWithItem(nullptr));
}

// Copies or moves an item with a document from the local store into a second store.
class ItemTransferTest : public ItemCommitTest {
protected:
    // Uses EXPECT because the ASSERT macros return without a value, which a function with a result
    // does not allow. A failure is recorded but the function goes on.
    std::shared_ptr<ItemInterationController> committedSource() {
        auto item = ItemICFactory().createNewItemICWithFileURL(incomingFile("t.pdf", "transfer me"), "t.pdf",
                                                              categoryIC());
        EXPECT_TRUE(item);
        EXPECT_TRUE(item->setTitle("Travel"));
        EXPECT_TRUE(item->commitChangesWithChangeNotification(false));
        return item;
    }

    // The new item must belong to category "CK", which is fixed here as the target. If the
    // completion block has not run when the call returns, the answer is false, so a missing answer
    // counts as a failure.
    bool transfer(const std::shared_ptr<ItemInterationController>& source,
                  const std::shared_ptr<ItemInterationController>& copy, ContextObject& from,
                  const std::shared_ptr<ContextObject>& to, bool copyOption) {
        std::optional<bool> result;
        ItemICFactory::moveFileAssociatedWithItemID(*source->itemID(), kCategoryID, from.shared_from_this(),
                                                    *copy->itemID(), "CK", to, copy->fileInfo(), copyOption,
                                                    [&](bool ok) { result = ok; });
        return result.value_or(false);
    }
};

TEST_F(ItemTransferTest, CopyKeepsTheDeviceAddsTheKeyRecordAndStaysReadable) {
    auto store = openRecordingStore();
    ASSERT_TRUE(store);
    auto source = committedSource();
    auto copy = ItemICFactory().createNewItemICFromItemIC(source, categoryIC("CK", store), false);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->itemID(), source->itemID());
    // The document is decrypted below with the copy's device ID, so the copy has to carry the
    // device of its source. The second store needs the key record of that device for the same
    // reason.
    EXPECT_EQ(copy->item()->ENCRYPT_DEVICE(), source->item()->ENCRYPT_DEVICE());
    EXPECT_EQ(copy->title(), "Travel");
    bool keyRecorded = false;
    for (const auto& key : Keys::contextKeys(*store).value_or(std::vector<std::shared_ptr<ContextKey>>{}))
        keyRecorded |= key->device_UUID() == source->deviceID();
    EXPECT_TRUE(keyRecorded);

    ASSERT_TRUE(transfer(source, copy, *local(), store, true));
    // The documents are placed before the new item is committed, so the stored item does not
    // precede its file.
    ASSERT_TRUE(copy->commitChangesWithChangeNotification(false));
    const auto copied = itemFolder(*store, "CK", *copy->itemID()) / "file";
    EXPECT_EQ(file_structure::unecryptedDataWithDeviceID(copied, copy->deviceID(), *Vault::app()->dataKeys()),
              bytes("transfer me"));
    // With the copy option the source document has to remain.
    EXPECT_TRUE(fs::exists(itemFolder(*local(), kCategoryID, *source->itemID()) / "file"));
    EXPECT_EQ(copy->fileNotEncryptedOnDisk(false).has_value(), true);
}

TEST_F(ItemTransferTest, MoveRemovesTheSourceOnlyWhenEveryDocumentArrived) {
    auto store = openRecordingStore();
    ASSERT_TRUE(store);
    auto source = committedSource();
    const auto sourceFolder = itemFolder(*local(), kCategoryID, *source->itemID());

    // A document that cannot be placed: the move fails and the source stays.
    auto blocked = ItemICFactory().createNewItemICFromItemIC(source, categoryIC("CK", store), true);
    ASSERT_TRUE(blocked);
    // A folder that is not empty stands where the document should go, and a file cannot simply
    // replace it. This makes the transfer fail at the target while the source is intact.
    fs::create_directories(itemFolder(*store, "CK", *blocked->itemID()) / "file" / "blocker");
    EXPECT_FALSE(transfer(source, blocked, *local(), store, false));
    EXPECT_TRUE(fs::exists(sourceFolder / "file"));

    // A new item has its own ID and thus its own free folder. That the same source can be moved
    // now also shows that the failed attempt did it no harm.
    auto moved = ItemICFactory().createNewItemICFromItemIC(source, categoryIC("CK", store), true);
    ASSERT_TRUE(moved);
    ASSERT_TRUE(transfer(source, moved, *local(), store, false));
    // Checked before the commit: it is the transfer that removes the source folder.
    EXPECT_FALSE(fs::exists(sourceFolder));
    ASSERT_TRUE(moved->commitChangesWithChangeNotification(false));
    const auto arrived = itemFolder(*store, "CK", *moved->itemID()) / "file";
    EXPECT_EQ(file_structure::unecryptedDataWithDeviceID(arrived, moved->deviceID(), *Vault::app()->dataKeys()),
              bytes("transfer me"));
    // The item was made with true as last argument and keeps the creation date of its source.
    EXPECT_EQ(moved->creationDate(), source->creationDate());
}

}  // namespace kestrin::test
