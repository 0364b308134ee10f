/*
 * Checks when copying an item warns that it is too big for CloudKit. One committed item has its
 * document resized for each case and is copied into a second category of the same store; the
 * warnings are counted once the main queue has run. A warning needs all three conditions: a source
 * above the limit, a CloudKit store and a connected destination. Each of the other cases takes one
 * of them away.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainRunLoop.h"
#include "tests/items/ItemCommitFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class ItemCopyTooBigForCloudKitTest : public ItemCommitTest {
protected:
    // The handler is static and refers to local variables of the test body, which are gone by now,
    // so it is removed before the rest is taken down.
    void TearDown() override {
        ItemICFactory::setItemCreatedIsTooBigForCloudKitWarning(nullptr);
        ItemCommitTest::TearDown();
    }
    // Runs what the main queue holds so far.
    static void drainMainQueue() {
        bool drained = false;
        platform::DispatchQueue::main()->async([&drained] { drained = true; });
        ASSERT_TRUE(settleUntil([&drained] { return drained; }));
    }
};

TEST_F(ItemCopyTooBigForCloudKitTest, ACopyIntoAConnectedStoreWarnsWhenItsSourceIsTooBig) {
    auto store = openRecordingStore();
    ASSERT_TRUE(store);
    addCategory(*store, "CK2", 2.0);
    save(*store);
    int warnings = 0;
    bool onMain = true;
    ItemICFactory::setItemCreatedIsTooBigForCloudKitWarning([&] {
        ++warnings;
        // One call from another thread is enough to leave this false for good.
        onMain = onMain && platform::MainRunLoop::isMainThread();
    });
    auto item = ItemICFactory().createNewItemICWithFileURL(incomingFile("big.pdf", "doc"), "big.pdf",
                                                          categoryIC("CK", store));
    ASSERT_TRUE(item && item->commitChangesWithChangeNotification(false));
    const auto document = itemFolder(*store, "CK", *item->itemID()) / "file";
    const int64_t others = item->fileSizeForFileType(FileTypeItemInfo);

    struct Case {
        std::string label;
        int64_t total;
        bool cloudKit;
        bool connected;
        int warnings;
    };
    const int64_t limit = ItemInterationController::kCloudKitItemSizeLimit;
    // An item exactly at the limit still fits; one byte more does not.
    for (const Case& c : {Case{"one byte too big", limit + 1, true, true, 1},
                          Case{"at the limit", limit, true, true, 0},
                          Case{"destination not connected", limit + 1, true, false, 0},
                          Case{"source not in a CloudKit store", limit + 1, false, true, 0}}) {
        SCOPED_TRACE(c.label);
        // A sparse document of the size wanted.
        fs::resize_file(document, static_cast<uintmax_t>(c.total - others));
        store->cloudKit = c.cloudKit;
        store->setIsConnectedToRemoteServer(c.connected);
        // A controller over the stored item, as the category operations make:
        // its size is measured on first use.
        auto source = ItemICFactory().ItemInterationControllerWithItem(item->item());
        // Set to zero before each copy, so that each case counts only its own warnings.
        warnings = 0;
        auto copy = ItemICFactory().createNewItemICFromItemIC(source, categoryIC("CK2", store), true);
        ASSERT_TRUE(copy);
        EXPECT_EQ(warnings, 0) << "told from the main queue, not from inside the copy";
        drainMainQueue();
        EXPECT_EQ(warnings, c.warnings);
        // Confirms that the size compared was the one this case asked for, and not one left from
        // the case before.
        EXPECT_EQ(source->itemFileSize(), c.total);
    }
    EXPECT_TRUE(onMain);
    store->setIsConnectedToRemoteServer(false);
}

}  // namespace
}  // namespace kestrin::test
