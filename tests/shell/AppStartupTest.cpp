/*
 * Runs the app's start-up on a device folder prepared with what earlier runs may have left, then
 * looks at the disk and the opened stores. The tests plant decrypted copies, exported cards,
 * import remains, half-written files and loose permissions before the start, and beside them files
 * that have to survive it. The call here passes no run record. Handlers that the tests or the
 * start may set are static, so the fixture clears them after each test.
 */
#include "shell/AppStartup.h"

#include <vector>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "items/ItemICFactory.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "sharing/SharingPackageServices.h"
#include "shell/LoggingSetup.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "tests/store/StoreRegistryFixture.h"
#include "ui/cards/ItemInterationController+ExportAsPDF.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class AppStartupTest : public StoreRegistryTest {
protected:
    // These are static and would carry over into the next test; a fault left in place would make
    // its atomic writes fail. They go before the base fixture does its own clean-up.
    void TearDown() override {
        ItemICFactory::setItemCreatedIsTooBigForCloudKitWarning(nullptr);
        platform::NSFileManager::setFaultBeforeRename(nullptr);
        platform::NSUserDefaults::setDamageHandler(nullptr);
        StoreRegistryTest::TearDown();
    }
};

TEST_F(AppStartupTest, StaleWorkingCopiesAreGoneAndTheStoresAreOpen) {
    // Decrypted copies a previous run left behind (it ended before the vault locked).
    const fs::path temporary = *EncFileManagement::dirTempNotEncryptedFile();
    // Copies at different depths, one inside a document that is itself a folder, and a loose file:
    // clearing has to be recursive and must not expect one folder per item.
    writeFile(temporary / "ITEM-1" / "statement.pdf", "decrypted statement");
    writeFile(temporary / "ITEM-2" / "Report.pages" / "index.xml", "<doc/>");
    writeFile(temporary / "package-1.zip", "clear archive");

    AppStartup::startKestrinComponents();

    EXPECT_TRUE(fs::exists(temporary)) << "the folder stays, empty";
    EXPECT_TRUE(fs::is_empty(temporary));
    // Nothing was exported here, so clearing the exports must not create their folder as a side
    // effect.
    EXPECT_FALSE(fs::exists(platform::DeviceFolder::tmp() / ExportAsPDF::kCardExportFolder))
        << "no export folder is made";
    auto stores = ContextManagement::sharedInstance();
    EXPECT_TRUE(stores->availableConfigContext());
    EXPECT_TRUE(stores->availableDefaultContext());
    EXPECT_TRUE(stores->availableFakeContext());
    EXPECT_TRUE(stores->availableSmartViews());
}

TEST_F(AppStartupTest, CardsExportedAsPDFByAPreviousRunAreGone) {
    const fs::path exports = platform::DeviceFolder::tmp() / ExportAsPDF::kCardExportFolder;
    // Two items, so that removing only the first folder found would not be enough.
    writeFile(exports / "ITEM-1" / "Bank.pdf", "%PDF-1.4 card with its values");
    writeFile(exports / "ITEM-2" / "Mail.pdf", "%PDF-1.4 another card");

    AppStartup::startKestrinComponents();

    EXPECT_TRUE(fs::exists(exports)) << "the folder stays, empty";
    EXPECT_TRUE(fs::is_empty(exports));
}

TEST_F(AppStartupTest, WhatAKilledSharingImportOrRestoreLeftIsGoneAndABackupBeingWrittenStays) {
    const fs::path temporary = EncFileManagement::dirTemp();
    // The restore folder is expected to go as a whole, while the backup folder beside it under the
    // same parent stays. Clearing all of the temporary folder would therefore fail this test.
    const fs::path restore = temporary / EncFileManagement::kRestoreFolderName;
    // An import killed between the read of the package and the move of its items.
    writeFile(restore / ContextManagement::kImportBackupContextName / "UserKestrin.sqlite", "restored items");
    writeFile(restore / ContextManagement::kImportBackupContextName / "c_CAT" / "i_ITEM" / "file", "sealed");
    writeFile(restore / SharingPackageServices::kRestorePartName / "key.plist", "sealed share key");
    writeFile(temporary / SharingPackageServices::kScratchFileName, "the received package");
    const fs::path backup = temporary / EncFileManagement::kBackupFolderName / "export.vqbx";
    writeFile(backup, "a backup being written");

    AppStartup::startKestrinComponents();

    EXPECT_FALSE(fs::exists(restore));
    EXPECT_FALSE(fs::exists(temporary / SharingPackageServices::kScratchFileName));
    EXPECT_TRUE(fs::exists(backup));
}

// Writes `path` atomically and stops before the rename, as a process killed
// there would; answers the temporary file left beside it.
fs::path interruptedWrite(const fs::path& path) {
    // The folder has to exist, since the temporary file is written beside its target.
    platform::NSFileManager::createDirectoryAtPath(path.parent_path());
    // A nonzero error from the hook makes the write fail after the temporary file is complete but
    // before it takes the target's name.
    platform::NSFileManager::setFaultBeforeRename([](const fs::path&) { return EINTR; });
    EXPECT_FALSE(platform::NSFileManager::writeAtomically(path, platform::toBytes("half written")));
    // Cleared at once, so that later writes of the test and of the start-up go through.
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    // Finds the file by its prefix: rfind() from position 0 matches only at the start of the name,
    // so for "document" it takes "document.tmp-" followed by whatever was added.
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        if (entry.path().filename().string().rfind(path.filename().string() + ".tmp-", 0) == 0) return entry.path();
    // The empty path returned next would count as removed in the callers' checks, so the failure
    // is recorded here.
    ADD_FAILURE() << "no temporary file beside " << path;
    return {};
}

TEST_F(AppStartupTest, TemporaryFilesOfKilledWritesAreRemovedAndLookAlikesKept) {
    const fs::path privateDocuments = platform::DeviceFolder::library() / EncFileManagement::kPrivateDocumentsName;
    // Made by the real atomic write and not by hand, so the names are those that the app itself
    // produces. They lie in four different places, which all have to be searched.
    const std::vector<fs::path> leftovers = {
        interruptedWrite(EncFileManagement::fileAppKeys()),
        interruptedWrite(privateDocuments / "UserContext" / "FileContextLocal" / "ITEM-1" / "document"),
        interruptedWrite(platform::DeviceFolder::preferences() / "com.tarsell.qx.kestrin.plist"),
        interruptedWrite(platform::DeviceFolder::documents() / "export.zip"),
    };
    // Each name misses the pattern in one way: too short an ending, a further extension after it,
    // capital letters, and no file name in front of ".tmp-".
    const std::vector<fs::path> lookAlikes = {
        privateDocuments / "UserContext" / "notes.tmp-2024",
        privateDocuments / "UserContext" / "notes.tmp-0123456789ab.txt",
        platform::DeviceFolder::documents() / "Report.TMP-0123456789AB",
        platform::DeviceFolder::documents() / ".tmp-0123456789ab",
    };
    for (const auto& path : lookAlikes) writeFile(path, "somebody's file");
    // The stores' thumbnails in the app-group container are written by the
    // app alone (the extension only reads them): their leftovers go too.
    const fs::path thumbnail = interruptedWrite(*EncFileManagement::dirCache() / "FileContextDefault" / "c_CAT" /
                                                "i_ITEM" / "thumbnail");
    // The rest of the container is shared with the extension, which may be
    // writing there.
    const fs::path shared = interruptedWrite(
        platform::DeviceFolder::appGroupContainer(EncFileManagement::kAppGroupIdentifier) / "data");

    AppStartup::startKestrinComponents();

    for (const auto& path : leftovers) EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_FALSE(fs::exists(thumbnail));
    for (const auto& path : lookAlikes) EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(shared));
    EXPECT_TRUE(ContextManagement::sharedInstance()->availableDefaultContext());
}

TEST_F(AppStartupTest, EverythingUnderTheDeviceFolderIsOwnerOnlyAfterAStartUnderALooseUmask) {
    // What an earlier run under a loose umask left: a readable file and folder.
    const fs::path loose = platform::DeviceFolder::documents() / "earlier";
    writeFile(loose / "notes.txt", "left by an earlier version");
    fs::permissions(loose, fs::perms(0755));
    fs::permissions(loose / "notes.txt", fs::perms(0644));
    // Under 022 a file created with mode 0666 comes out as 0644 and a folder as 0755, so only
    // modes that the app sets itself give the expected result.
    const mode_t previous = ::umask(022);
    // Logging starts after the umask is loosened, so that the log file is created under it too.
    const auto fileLogger = initLogging();
    DDLogWarn("started");
    AppStartup::startKestrinComponents();
    DDLogWarn("stores open");
    ::umask(previous);
    // Detaches the file logger before the files are examined, so that nothing more is logged to it
    // from here on.
    platform::DDLog::removeAllLoggers();

    size_t stores = 0, logs = 0, folders = 0;
    for (const auto& entry : fs::recursive_directory_iterator(platform::DeviceFolder::home())) {
        // lstat() does not follow links, so a link is recognised as one and skipped; its own mode
        // bits say nothing about access.
        struct stat info {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
        if (S_ISLNK(info.st_mode)) continue;
        const std::string name = entry.path().filename().string();
        if (S_ISDIR(info.st_mode)) {
            ++folders;
            EXPECT_EQ(info.st_mode & 0777, 0700u) << entry.path();
            continue;
        }
        // Other files need only be closed to group and others, whatever the owner's bits are: 0600
        // and 0400 both pass. Stores and the current log have to be exactly 0600.
        EXPECT_EQ(info.st_mode & 077, 0u) << entry.path();
        stores += name.ends_with(".sqlite");
        logs += entry.path() == fileLogger->currentLogFilePath();
        if (name.ends_with(".sqlite") || entry.path() == fileLogger->currentLogFilePath()) {
            EXPECT_EQ(info.st_mode & 0777, 0600u) << entry.path();
        }
    }
    // The lower limits make sure that the walk really met stores, the log and folders; an empty
    // tree would otherwise pass every check in the loop.
    EXPECT_GE(stores, 4u);
    EXPECT_EQ(logs, 1u);
    EXPECT_GT(folders, 5u);
}

}  // namespace
}  // namespace kestrin::test
