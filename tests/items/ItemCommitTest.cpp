/*
 * Commits items and checks what ends up on disk, in the store and in the recorded change
 * announcements. In the document tests a source file is put down with incomingFile, a controller
 * is made over it, and a commit encrypts it into the item's folder; the source, the pending flags
 * and the stored bytes are then compared. Asynchronous commits answer through a completion, which
 * settleUntil waits for. Failures come from fault hooks on the file manager, from a folder
 * standing where a file must go, or from missing keys. The hooks are static, so a test clears its
 * hook before it expects the same step to succeed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "crypto/DataKeyFactory.h"
#include "items/FileItemIC.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainRunLoop.h"
#include "store/Vault.h"
#include "tests/items/ItemCommitFixture.h"
#include "tests/support/SettleUntil.h"

namespace fs = std::filesystem;

namespace kestrin::test {

TEST_F(ItemCommitTest, EditedItemIsWrittenEncryptedAnnouncedAndSaved) {
    auto item = newItem();
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->setTitle("My bank"));
    ASSERT_TRUE(item->setValueForFieldName("alice", "Username"));
    // Creating and editing the item may already have been recorded, so the list is emptied and the
    // single change expected below belongs to the commit alone.
    changes.clear();
    platform::Error error;
    ASSERT_TRUE(item->commitChangesWithChangeNotification(true, &error)) << error.localizedDescription();

    const auto id = *item->itemID();
    const auto info = itemFolder(*local(), kCategoryID, id) / "item-info.plist";
    ASSERT_TRUE(fs::exists(info));
    auto form = platform::PropertyList::readFile(info);
    ASSERT_TRUE(form);
    // Secret attributes are stored encrypted: the title is no plain text.
    ASSERT_TRUE((*form)["ENC_ITEM_NAME"].data());
    EXPECT_NE(*(*form)["ENC_ITEM_NAME"].data(), bytes("My bank"));
    // The ID, unlike the name, is stored readable. The conditional keeps a missing string from
    // being dereferenced.
    EXPECT_EQ((*form)["ITEM_ID"].string() ? *(*form)["ITEM_ID"].string() : "", id);

    // Stops the test here when nothing was announced, because changes[0] is read below.
    ASSERT_EQ(changes.size(), 1u);
    platform::Value expected;
    expected.set("catList", platform::Value::Array{platform::Value(kCategoryID)});
    expected.set("itemList", platform::Value::Array{platform::Value(id)});
    expected.set("itemChangeType", "itemChangeUpdate");
    EXPECT_EQ(changes[0], expected);

    // After a full commit nothing is pending at three levels: the store's context, the item's
    // creation state and its cached file info.
    EXPECT_FALSE(local()->moc()->hasChanges());
    EXPECT_FALSE(item->isItemInCreationState());
    EXPECT_FALSE(item->cacheFileInfoToBeSaved());
    // Nothing left to commit.
    EXPECT_FALSE(item->commitChangesWithChangeNotification(true));
}

TEST_F(ItemCommitTest, ImportedDocumentIsEncryptedAndItsSourceRemovedOnlyAfterTheCommit) {
    const std::string content(100000, 'p');
    auto source = incomingFile("statement.pdf", content);
    auto item = ItemICFactory().createNewItemICWithFileURL(source, "statement.pdf", categoryIC());
    ASSERT_TRUE(item);
    EXPECT_TRUE(fs::exists(source)) << "the file stays until the commit";
    // While pending, the working copy is the incoming file itself.
    EXPECT_EQ(item->fileNotEncryptedOnDisk(false), source);

    ASSERT_TRUE(item->commitChangesWithChangeNotification(true));
    EXPECT_FALSE(fs::exists(source));
    const auto stored = itemFolder(*local(), kCategoryID, *item->itemID()) / "file";
    ASSERT_TRUE(fs::exists(stored));
    EXPECT_NE(readFile(stored), bytes(content));
    // A stored file that merely differs from the source proves little. Decrypting it with the
    // item's device ID and the vault's keys must give the original bytes back.
    EXPECT_EQ(file_structure::unecryptedDataWithDeviceID(stored, item->deviceID(), *Vault::app()->dataKeys()),
              bytes(content));
    EXPECT_EQ(item->docType(), DocumentType::kPDF);
    EXPECT_TRUE(item->isBundleFileComplete());
}

// Runs the same import twice and changes only how the file came in, so a difference in what
// happens to the source can come only from that argument.
TEST_F(ItemCommitTest, AFileCopiedInStaysWhereItIsAndAMovedOneGoes) {
    struct Case {
        ItemInterationController::IncomingFile how;
        bool sourceStays;
    };
    const Case cases[] = {
        {ItemInterationController::IncomingFile::Moved, false},
        {ItemInterationController::IncomingFile::Copied, true},
    };
    for (const auto& c : cases) {
        // Each case has its own letter, so a document decrypted from the wrong item could not
        // match.
        const std::string content(300000, c.sourceStays ? 'c' : 'm');
        auto source = incomingFile(c.sourceStays ? "copied.mov" : "moved.mov", content);
        auto item = FileItemIC::createNewFileItemICintoCatIC(categoryIC(), source.filename().string(), source, c.how);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->cacheFileToImportIsCopied(), c.sourceStays);
        // Empty means the completion has not run yet, which a plain bool could not tell from a
        // failed commit.
        std::optional<bool> committed;
        item->commitChangesWithChangeNotificationAsynch(false, [&](bool ok, const std::string&) { committed = ok; });
        ASSERT_TRUE(settleUntil([&] { return committed.has_value(); }));
        ASSERT_TRUE(*committed);
        const auto stored = itemFolder(*local(), kCategoryID, *item->itemID()) / "file";
        EXPECT_EQ(
            file_structure::unecryptedDataWithDeviceID(stored, item->deviceID(), *Vault::app()->dataKeys()),
            bytes(content));
        EXPECT_EQ(fs::exists(source), c.sourceStays);
        if (c.sourceStays) {
            EXPECT_EQ(readFile(source), bytes(content)) << "the copied file is left as it was";
        }
        // The commit resets the mark that the import was a copy, in the copied case too.
        EXPECT_FALSE(item->cacheFileToImportIsCopied());
    }
}

TEST_F(ItemCommitTest, FailedWriteIsReportedKeepsTheSourceAndTheChangesPending) {
    auto source = incomingFile("scan.pdf", "document bytes");
    auto item = ItemICFactory().createNewItemICWithFileURL(source, "scan.pdf", categoryIC());
    ASSERT_TRUE(item);
    // The hook sees the target of a rename and answers with an errno value, 0 letting it go ahead.
    // Here only item-info.plist fails, as on a full disk.
    platform::NSFileManager::setFaultBeforeRename(
        [](const fs::path& target) { return target.filename() == "item-info.plist" ? ENOSPC : 0; });
    changes.clear();
    platform::Error error;
    EXPECT_FALSE(item->commitChangesWithChangeNotification(true, &error));
    EXPECT_FALSE(error.localizedDescription().empty());
    EXPECT_TRUE(fs::exists(source));
    // The import and the update both stay marked as pending. That is what lets the second commit
    // below finish the work without the file being handed over again.
    EXPECT_TRUE(item->cacheFileToImportToBeSaved());
    EXPECT_TRUE(item->hasBeenUpdated());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(reportsWithContext("commit item"), 1u);

    // Once the disk works again the same commit goes through.
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    ASSERT_TRUE(item->commitChangesWithChangeNotification(true));
    EXPECT_FALSE(fs::exists(source));
    // The list was not cleared between the two commits, so one entry also shows that the failed
    // attempt announced nothing.
    EXPECT_EQ(changes.size(), 1u);
}

// Calls the disk steps directly, without the commit around them, to see what each one answers and
// whether its pending flag stays set for another try.
TEST_F(ItemCommitTest, DiskStepsAnswerNoWhenTheirWriteFails) {
    auto source = incomingFile("steps.pdf", "step bytes");
    auto item = ItemICFactory().createNewItemICWithFileURL(source, "steps.pdf", categoryIC());
    ASSERT_TRUE(item);
    item->updateCountInfo();
    // This time the hook fails whatever the target is, so the step cannot get through by way of
    // another file.
    platform::NSFileManager::setFaultBeforeRename([](const fs::path&) { return EIO; });
    EXPECT_FALSE(item->commitOnDiskFileInfo());
    EXPECT_TRUE(item->cacheFileInfoToBeSaved());
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_TRUE(item->commitOnDiskFileInfo());
    EXPECT_FALSE(item->cacheFileInfoToBeSaved());

    // Makes "file" a folder with something in it. A file cannot be renamed over a folder, so the
    // import fails with no fault hook set.
    fs::create_directories(itemFolder(*local(), kCategoryID, *item->itemID()) / "file" / "blocker");
    EXPECT_FALSE(item->commitOnDiskImportDoc());
    EXPECT_TRUE(item->cacheFileToImportToBeSaved());
    EXPECT_TRUE(fs::exists(source));
    fs::remove_all(itemFolder(*local(), kCategoryID, *item->itemID()) / "file");
    EXPECT_TRUE(item->commitOnDiskImportDoc());
    // The step clears its own flag but leaves the source alone. Were the source removed here, a
    // later step that failed would leave no file to import again.
    EXPECT_FALSE(item->cacheFileToImportToBeSaved());
    EXPECT_TRUE(fs::exists(source)) << "removed only when the whole commit succeeded";
}

TEST_F(ItemCommitTest, FailedDocumentWriteLeavesThePreviousDocument) {
    auto first = incomingFile("a.pdf", "first version");
    auto item = ItemICFactory().createNewItemICWithFileURL(first, "a.pdf", categoryIC());
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    const auto stored = itemFolder(*local(), kCategoryID, *item->itemID()) / "file";

    auto second = incomingFile("b.pdf", "second version");
    // Same document name, new source: the item already has a stored document, which this commit
    // would replace.
    ASSERT_TRUE(item->setDocFileNamedAtURL("a.pdf", second));
    // The item's data key is gone: the new document cannot be encrypted.
    unlockWithKeys({});
    EXPECT_FALSE(item->commitChangesWithChangeNotification(false));
    EXPECT_TRUE(fs::exists(second));
    // The key comes back only so that the stored file can be read. The commit is not repeated, so
    // what decrypts must still be the first version.
    unlockWithKeys({{CryptoHelper::getDeviceID(), kThisDeviceKey}});
    EXPECT_EQ(file_structure::unecryptedDataWithDeviceID(stored, item->deviceID(), *Vault::app()->dataKeys()),
              bytes("first version"));
}

TEST_F(ItemCommitTest, AsynchronousImportEndsOnTheMainQueueAndRefusesASecondCommit) {
    auto source = incomingFile("movie.pdf", std::string(300000, 'v'));
    auto item = ItemICFactory().createNewItemICWithFileURL(source, "movie.pdf", categoryIC());
    ASSERT_TRUE(item);
    // The test body runs on the main thread, so the completion has to see this same ID.
    const auto mainThread = std::this_thread::get_id();
    std::optional<bool> first, second;
    std::thread::id firstThread;
    item->commitChangesWithChangeNotificationAsynch(true, [&](bool ok, const std::string& id) {
        first = ok;
        firstThread = std::this_thread::get_id();
        EXPECT_EQ(id, *item->itemID());
    });
    // The flag is already set when the call returns, and it must be down again once the completion
    // has run.
    EXPECT_TRUE(item->isSavingOnDisk());
    // The first commit is still under way. This completion runs inside the call itself, which is
    // why `second` can be checked without settling first.
    item->commitChangesWithChangeNotificationAsynch(true, [&](bool ok, const std::string&) { second = ok; });
    EXPECT_EQ(second, false) << "refused at once";
    ASSERT_TRUE(settleUntil([&] { return first.has_value(); }));
    EXPECT_EQ(first, true);
    EXPECT_EQ(firstThread, mainThread);
    EXPECT_FALSE(item->isSavingOnDisk());
    EXPECT_FALSE(fs::exists(source));
    // One announcement for two calls: the refused commit adds none.
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_FALSE(local()->moc()->hasChanges());
}

namespace {

// The thread on which something was destroyed, read from any thread.
struct DestroyedOn {
    // Guards `thread`, which is written by whichever thread runs the probe's destructor while the
    // test thread polls get().
    std::mutex mutex;
    std::optional<std::thread::id> thread;
    // Hands out a copy made under the lock, so the caller never holds a reference to the guarded
    // value.
    std::optional<std::thread::id> get() {
        std::lock_guard lock(mutex);
        return thread;
    }
};

// Records in `record` the thread it is destroyed on.
struct DestructionProbe {
    explicit DestructionProbe(std::shared_ptr<DestroyedOn> to) : record(std::move(to)) {}
    // A copy would be destroyed in its own right and overwrite the recorded thread. With one probe
    // behind a shared pointer, the record tells where the last reference was dropped.
    DestructionProbe(const DestructionProbe&) = delete;
    DestructionProbe& operator=(const DestructionProbe&) = delete;
    std::shared_ptr<DestroyedOn> record;
    ~DestructionProbe() {
        std::lock_guard lock(record->mutex);
        record->thread = std::this_thread::get_id();
    }
};

// Travels in the commit's completion: a copy let go off the main thread (the
// disk step's) waits until the main queue has run the completion and let go
// of its own references, so that the disk step's references go last.
struct HoldWorkerUntilReleased {
    // Declaring the destructor rules out an implicit move constructor, so even moving the closure
    // copies this pointer. Each instance therefore watches the same flag.
    std::shared_ptr<std::atomic<bool>> released;
    ~HoldWorkerUntilReleased() {
        // On the main thread the destructor must not wait: the flag is raised from there, so
        // waiting would block the thread that has to end the wait.
        if (!released || platform::MainRunLoop::isMainThread()) return;
        // Bounds the wait to 20 seconds, so a completion that never runs gives a failed test and
        // not a hanging one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!released->load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }
};

}  // namespace

// Forces the unlucky order in which the worker drops the last references to the controller, and
// checks that its destruction is still carried out on the main thread.
TEST_F(ItemCommitTest, ControllerLetGoDuringTheDiskStepIsDestroyedOnTheMainQueue) {
    auto item = ItemICFactory().createNewItemICWithFileURL(incomingFile("late.pdf", "late"), "late.pdf", categoryIC());
    ASSERT_TRUE(item);
    auto destroyed = std::make_shared<DestroyedOn>();
    // The observation's block lives inside the controller and dies with it.
    const auto observation = item->addObserverForKey(
        "probe", [probe = std::make_shared<DestructionProbe>(destroyed)](const std::string&, bool) {});
    // Holds no ownership, so after item.reset() below the controller lives only through what the
    // commit keeps.
    std::weak_ptr<ItemInterationController> watch = item;

    auto released = std::make_shared<std::atomic<bool>>(false);
    bool completed = false;
    // The hold is captured by value and travels with each copy of the completion, so a worker that
    // drops its copy is delayed until `released` is raised.
    item->commitChangesWithChangeNotificationAsynch(
        false, [&completed, hold = HoldWorkerUntilReleased{released}](bool, const std::string&) { completed = true; });
    item.reset();  // the last owner outside the commit lets go while the disk step runs
    // The predicate also drives the sequence: the completion runs on the main queue, the next poll
    // raises `released`, the worker lets go, and only then can the probe record a thread. Raising
    // the flag earlier would let the worker finish first and miss the case.
    ASSERT_TRUE(settleUntil([&] {
        if (completed) *released = true;
        return destroyed->get().has_value();
    }));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(destroyed->get(), std::this_thread::get_id()) << "destroyed off the main queue";
}

TEST_F(ItemCommitTest, AsynchronousFailureRemovesTheNewItemAndKeepsTheSource) {
    auto source = incomingFile("x.pdf", "bytes");
    auto item = ItemICFactory().createNewItemICWithFileURL(source, "x.pdf", categoryIC());
    ASSERT_TRUE(item);
    // A folder where the document goes: the encrypted file cannot take its place.
    fs::create_directories(itemFolder(*local(), kCategoryID, *item->itemID()) / "file" / "blocker");
    std::optional<bool> result;
    item->commitChangesWithChangeNotificationAsynch(true, [&](bool ok, const std::string&) { result = ok; });
    ASSERT_TRUE(settleUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, false);
    EXPECT_TRUE(fs::exists(source));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(log->calls.size(), 0u);
    // The item had never been committed, so the failed first commit takes it out of the context
    // again. The controller still knows its ID, which the lookup uses.
    EXPECT_FALSE(ContextManagement::sharedInstance()->itemInContextWithItemID(*local(), *item->itemID()));
}

TEST_F(ItemCommitTest, DeletionRemovesTheFilesAndIsHandedToTheStore) {
    auto store = openRecordingStore();
    ASSERT_TRUE(store);
    auto item = committedDocumentItem(store, "d.pdf");
    ASSERT_TRUE(item);
    // The path is worked out while the item still exists, because it is needed after the commit
    // has deleted it.
    const auto folder = itemFolder(*store, "CK", *item->itemID());
    // Deletion takes two steps: this call asks for it and the commit carries it out.
    ASSERT_TRUE(item->deleteItem());
    ASSERT_TRUE(item->commitChangesWithChangeNotification(true));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(commitObjectCalls(), 1u);
    EXPECT_TRUE(item->hasBeenDeleted());
}

TEST_F(ItemCommitTest, ADeletionWhoseFilesCannotBeRemovedIsReportedAndKeepsTheItem) {
    auto store = openRecordingStore();
    ASSERT_TRUE(store);
    auto item = committedDocumentItem(store, "k.pdf");
    ASSERT_TRUE(item);
    const auto folder = itemFolder(*store, "CK", *item->itemID());
    // Fails only for the item's folder itself. As `file` must still be there afterwards, the
    // refusal has to come before the folder's contents are touched.
    platform::NSFileManager::setFaultBeforeRemove(
        [name = folder.filename()](const fs::path& path) { return path.filename() == name ? EIO : 0; });
    ASSERT_TRUE(item->deleteItem());
    platform::Error error;
    EXPECT_FALSE(item->commitChangesWithChangeNotification(true, &error));
    EXPECT_FALSE(error.localizedDescription().empty());
    EXPECT_TRUE(fs::exists(folder / "file"));
    EXPECT_FALSE(item->hasBeenDeleted());
    EXPECT_EQ(commitObjectCalls(), 0u) << "the store is not told of a deletion that did not happen";
    EXPECT_TRUE(ContextManagement::sharedInstance()->itemInContextWithItemID(*store, *item->itemID()));

    // Once the files can be removed the same deletion goes through.
    platform::NSFileManager::setFaultBeforeRemove(nullptr);
    // deleteItem is not called again: the failed commit left the deletion pending.
    ASSERT_TRUE(item->commitChangesWithChangeNotification(true));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(item->hasBeenDeleted());
}

// Resizes the stored document between commits, so the rule has to be applied to the size on disk
// now and not to one remembered from before.
TEST_F(ItemCommitTest, CloudKitSizeRuleIsMeasuredAtEachCommit) {
    auto store = openRecordingStore();
    ASSERT_TRUE(store);
    store->cloudKit = true;
    auto item = ItemICFactory().createNewItemICWithFileURL(incomingFile("big.pdf", "doc"), "big.pdf",
                                                          categoryIC("CK", store));
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->setTitle("title x"));
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    // Only a lower bound here. The rounds below empty the log first and then count exactly.
    EXPECT_GE(commitObjectCalls(), 1u);
    const auto document = itemFolder(*store, "CK", *item->itemID()) / "file";
    // The size of the info file, the part of the total that is not the document. The sum checked
    // below shows that the item has no third file to allow for.
    const int64_t others = item->fileSizeForFileType(FileTypeItemInfo);
    ASSERT_GT(others, 0);
    ASSERT_EQ(item->fileSize(), others + static_cast<int64_t>(fs::file_size(document)));

    struct Case {
        int64_t total;
        bool pushed;
    };
    int round = 0;
    // The limit itself is still pushed and one byte more is not. The last case shows that an item
    // held back once is pushed again after it has shrunk.
    for (const Case& c : {Case{ItemInterationController::kCloudKitItemSizeLimit, true},
                          Case{ItemInterationController::kCloudKitItemSizeLimit + 1, false},
                          Case{100000, true}}) {
        // A sparse document of the size wanted; titles of one length keep the
        // info file's size.
        ASSERT_GT(c.total, others);
        // The document gets what the info file leaves of the total: if that file took 600 bytes, a
        // total of 100000 would make the document 99400 bytes.
        fs::resize_file(document, static_cast<uintmax_t>(c.total - others));
        log->calls.clear();
        // The new title gives the commit something to save, since a commit with nothing pending
        // answers false.
        ASSERT_TRUE(item->setTitle("title " + std::to_string(round++)));
        ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
        EXPECT_EQ(item->itemFileSize(), c.total);
        EXPECT_EQ(item->isItemFileTooBigForCloudKit(), !c.pushed) << c.total;
        EXPECT_EQ(commitObjectCalls(), c.pushed ? 1u : 0u) << c.total;
        EXPECT_FALSE(store->moc()->hasChanges()) << "saved locally either way";
    }
}

TEST_F(ItemCommitTest, SizesAddTheDocumentsTheItemHas) {
    auto item = ItemICFactory().createNewItemICWithFileURL(incomingFile("s.pdf", std::string(5000, 's')), "s.pdf",
                                                          categoryIC());
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    EXPECT_EQ(item->fileSize(),
              item->fileSizeForFileType(FileTypeItemInfo) + item->fileSizeForFileType(FileTypeFileDocument));
    // More than the 5000 bytes of content, so the size is that of the encrypted file and not of
    // the source.
    EXPECT_GT(item->fileSizeForFileType(FileTypeFileDocument), 5000);
    // A file the item does not have counts as 0, so it can be added to the total without a check.
    EXPECT_EQ(item->fileSizeForFileType(FileTypeItemIcon), 0);
}

TEST(ItemSizeClassTest, LimitsAreComparedOnTheIntegerSize) {
    struct Case {
        int64_t size;
        std::string text;
    };
    // A limit belongs to the class above it: 1048576 is 1024 * 1024 and already counts as 1.0 MB,
    // while 1048575 does not. In megabytes with one decimal both would read 1.0, so a comparison
    // of rounded sizes would misplace the smaller one. The other limits are 5 and 20 times that
    // number.
    for (const Case& c : {Case{0, "Less than 1.0 MB"}, Case{1048575, "Less than 1.0 MB"},
                          Case{1048576, "Between 1.0 MB and 5.0 MB"}, Case{5242879, "Between 1.0 MB and 5.0 MB"},
                          Case{5242880, "Between 5.0 MB and 20.0 MB"}, Case{20971519, "Between 5.0 MB and 20.0 MB"},
                          Case{20971520, "More than 20.0 MB"}})
        EXPECT_EQ(ItemInterationController::groupedItemSizeForSize(c.size), c.text) << c.size;
}

}  // namespace kestrin::test
