/*
 * Commits items with an attached document, then checks the decrypted working copy that
 * fileNotEncryptedOnDisk hands out: where it lies, what it holds, when it goes, and that none
 * appears without the data key.
 */
#include <gtest/gtest.h>

#include "store/EncFileManagement.h"
#include "tests/items/ItemCommitFixture.h"

namespace fs = std::filesystem;

namespace kestrin::test {

using ItemWorkingCopyTest = ItemCommitTest;

TEST_F(ItemWorkingCopyTest, DecryptedCopyIsMadeOnceInsideTheItemsFolder) {
    // Joined as it stands to root/<item id>, this name would resolve to plan.pdf beside root,
    // outside the item's folder.
    auto item = ItemICFactory().createNewItemICWithFileURL(incomingFile("plan.pdf", "plain text"), "../../plan.pdf",
                                                          categoryIC());
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    auto copy = item->fileNotEncryptedOnDisk(false);
    ASSERT_TRUE(copy);
    const auto root = *EncFileManagement::dirTempNotEncryptedFile();
    EXPECT_EQ(copy->parent_path(), root / *item->itemID()) << "the name is one path component";
    EXPECT_EQ(readFile(*copy), bytes("plain text"));
    EXPECT_EQ(item->fileNotEncryptedOnDisk(false), copy);
    item->clearFileNotEncryptedOnDiskIfNecessary();
    EXPECT_FALSE(fs::exists(*copy));
    // Made again after the single clear, so that clearing all copies has a file to remove.
    ASSERT_TRUE(item->fileNotEncryptedOnDisk(false));
    ItemInterationController::clearAllFilesNotEncryptedOnDisk();
    EXPECT_TRUE(fs::is_empty(root));
}

TEST_F(ItemWorkingCopyTest, UnreadableDocumentGivesNoCopy) {
    auto item = ItemICFactory().createNewItemICWithFileURL(incomingFile("c.pdf", "secret"), "c.pdf", categoryIC());
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    unlockWithKeys({});
    EXPECT_FALSE(item->fileNotEncryptedOnDisk(false));
    const auto folder = *EncFileManagement::dirTempNotEncryptedFile() / *item->itemID();
    // A folder never made and one left empty both pass; a leftover file does not.
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));
}

}  // namespace kestrin::test
