/*
 * Runs MetadataItemSync on real files: a container tree and a store tree under the test's root,
 * plus a folder for versions kept aside. Each test writes files with chosen ages, sizes or
 * contents, wraps a container path in an item and hands it to syncFile together with a
 * StoreCopyPass, then reads back the store, the conflicts folder and the recorded reports. The
 * conflict tests call solveConflictIfNecessary instead, with the losing versions listed by a fake
 * that also records what was resolved, removed or asked for. The pass is not finished in these
 * tests, so they judge copies by the files in place, not by folder syncs.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/log/DDLog.h"
#include "store/ErrorManagement.h"
#include "store/OutsideFileBound.h"
#include "sync/icloud-dropbox/MetadataItemSync.h"
#include "sync/icloud-dropbox/NSURL+iCloudPaths.h"
#include "sync/icloud-dropbox/OversizeArrival.h"
#include "tests/support/DeepPropertyList.h"
#include "tests/support/TestDevice.h"
#include "tests/sync/icloud-dropbox/FakeContainerServices.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using Item = iCloudMetadataItem;

// Collects log text. Whoever reads `messages` must hold `mutex`, as logMessage does while it
// appends.
class LogRecorder : public platform::DDLogger {
public:
    void logMessage(const platform::DDLogMessage& message) override {
        std::lock_guard lock(mutex);
        messages.push_back(message.message);
    }
    std::mutex mutex;
    std::vector<std::string> messages;
};

class MetadataItemSyncTest : public TestDevice {
protected:
    // The base goes first because root() is used right after it. Of the folders named here only
    // the store is created; write() and its siblings make the container's folders when a test
    // needs them.
    void SetUp() override {
        TestDevice::SetUp();
        container = root() / "cloud";
        store = root() / "store";
        conflicts = root() / "device" / "Conflicts";
        sync = std::make_unique<MetadataItemSync>(versions, ConflictsFolder(conflicts));
        fs::create_directories(store);
    }

    // Written `ageSeconds` before the test's start, so that equal ages are equal times.
    void write(const fs::path& path, const std::string& content, int ageSeconds = 0) const {
        fs::create_directories(path.parent_path());
        // An ASSERT in a void helper leaves only the helper, so a failed write is reported while
        // the calling test runs on.
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(path, platform::toBytes(content)));
        // The time is set last, because writing the content would stamp the file with the current
        // time.
        fs::last_write_time(path, start - std::chrono::seconds(ageSeconds));
    }
    // A file that cannot be read yields a marker text, so a comparison fails with a readable
    // difference rather than on an empty optional.
    static std::string read(const fs::path& path) {
        auto bytes = platform::NSFileManager::contentsAtPath(path);
        return bytes ? platform::toString(*bytes) : std::string("<missing>");
    }
    // Writes an item information that names the document's file. Unlike write(), it leaves the
    // modification time at the moment of writing, so it suits cases where only the file name
    // matters, not the age.
    static void writeInfo(const fs::path& path, const std::string& fileName) {
        platform::Value info;
        info.set("ENCRYPT_DEVICE", platform::Value("DEVICE-A"));
        info.set("ENC_FILE_NAME", platform::Value(platform::toBytes(fileName)));
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(
            path, platform::PropertyList::write(info, platform::PropertyList::Format::XML)));
    }
    // A well-formed property list whose single value tells the copies apart, for paths where plain
    // text would be refused as no dictionary.
    static std::string dictionaryText(const std::string& note) {
        platform::Value info;
        info.set("NOTE", platform::Value(note));
        return platform::toString(platform::PropertyList::write(info, platform::PropertyList::Format::XML));
    }
    // Describes a container file as fully downloaded, whether or not it exists on disk. Tests
    // about other states change downloadingStatus afterwards.
    Item item(const std::string& relative) const {
        Item result;
        result.url = container / relative;
        result.path = result.url.string();
        result.downloadingStatus = Item::kDownloadingStatusCurrent;
        return result;
    }

    // One clock reading for the whole test. With it, two files written with age 10 get the same
    // time; reading the clock at each write would make the later one newer.
    const fs::file_time_type start = fs::file_time_type::clock::now();
    fs::path container;
    fs::path store;
    fs::path conflicts;
    FakeFileVersions versions;
    // Shared by the syncFile calls of a test, also across its cases, so it outlives the wiping of
    // the folders between them.
    StoreCopyPass pass;
    // Declared after `versions`, which it is built on, and therefore destroyed before it.
    std::unique_ptr<MetadataItemSync> sync;
};

constexpr const char* kItemFolder = "RootUserDocument/c_CAT/i_ITEM";

TEST_F(MetadataItemSyncTest, AContainerFileReplacesTheStoresCopyOnlyWhenItIsTheNewerDocument) {
    struct Case {
        const char* what;
        const char* name;
        // Seconds before `start`, so the larger number is the older file. A negative storeAge
        // means that the store has no copy.
        int containerAge;
        int storeAge;
        // The store's item information names another document file than the container's.
        bool renamed;
        bool replaced;
    };
    // For a document, age decides: container 100 against store 10 is 90 seconds older and stays
    // out, and a tie also keeps the store's copy. With the same 100 and 10, a differing file name
    // in the item information lets the older document through, and item-info.plist and icon are
    // taken whatever their age.
    const Case cases[] = {
        {"a document the store lacks", "file", 10, -1, false, true},
        {"an older container document", "file2", 100, 10, false, false},
        {"a document of the same time", "file", 10, 10, false, false},
        {"a newer container document", "file", 10, 100, false, true},
        {"an older document of another file name", "file", 100, 10, true, true},
        {"an older item information", "item-info.plist", 100, 10, false, true},
        {"an older icon", "icon", 100, 10, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases reuse the same paths, so a file left from the one before would change the
        // comparison.
        fs::remove_all(container);
        fs::remove_all(store);
        const fs::path remote = container / kItemFolder / c.name;
        const fs::path local = store / kItemFolder / c.name;
        // A document's rule also looks at the item information on both sides, so both must exist.
        // When item-info.plist is itself the case, the writes below supply it with its own age.
        if (std::string(c.name) != "item-info.plist") {
            writeInfo(container / kItemFolder / "item-info.plist", "scan.jpg");
            writeInfo(store / kItemFolder / "item-info.plist", c.renamed ? "older.jpg" : "scan.jpg");
        }
        // An item information is a dictionary; the other documents any bytes.
        const bool list = std::string(c.name) == "item-info.plist";
        const std::string containerCopy = list ? dictionaryText("container copy") : "container copy";
        const std::string storeCopy = list ? dictionaryText("store copy") : "store copy";
        write(remote, containerCopy, c.containerAge);
        if (c.storeAge >= 0) write(local, storeCopy, c.storeAge);
        const auto result = sync->syncFile(item(std::string(kItemFolder) + "/" + c.name), store, pass);
        EXPECT_EQ(result.has_value(), c.replaced);
        // Each case that expects no replacement has a store copy, so the old text must still be
        // there.
        EXPECT_EQ(read(local), c.replaced ? containerCopy : storeCopy);
        if (c.replaced) {
            EXPECT_EQ(*result, local);
            // The copy keeps the time the content was written.
            EXPECT_EQ(fs::last_write_time(local), fs::last_write_time(remote));
        }
    }
}

// A sparse file of `size` bytes: no disk is used for its zeros.
void writeSparse(const fs::path& path, uint64_t size) {
    fs::create_directories(path.parent_path());
    // resize_file needs an existing file, so an empty one is created and closed first.
    std::ofstream(path, std::ios::trunc).close();
    fs::resize_file(path, size);
}

// Another device's file over the bound of its kind is refused before any
// of it is read: the store keeps its copy, the container's is kept aside
// (a link, no copy), the refusal names the file and is reported once.
TEST_F(MetadataItemSyncTest, AContainerFileOverTheBoundOfItsKindIsRefusedKeptAsideAndReportedOnce) {
    // 200 shifted left by 20 bits is 209,715,200 bytes.
    const uint64_t overPlist = uint64_t{200} << 20;
    // One byte over, the smallest size that must be refused.
    const uint64_t overData = OutsideFileBound::kDataBytes + 1;
    struct Case {
        const char* path;
        uint64_t size;
        // The words by which the report must call the file: its name and the item, category or
        // folder that holds it.
        const char* named;
    };
    const Case cases[] = {
        {"RootUserDocument/c_CAT/i_ITEM/item-info.plist", overPlist, "item-info.plist of the item ITEM"},
        {"RootUserDocument/c_CAT/category-info.plist", overPlist, "category-info.plist of the category CAT"},
        {"iCloudKeys/DEVICE-A.plist", overPlist, "DEVICE-A.plist of the folder"},
        {"RootUserDocument/c_CAT/i_ITEM/file", overData, "file of the item ITEM"},
        {"RootUserDocument/c_CAT/i_ITEM/icon", overData, "icon of the item ITEM"},
        {"RootUserDocument/c_CAT/categoryIcon", overData, "categoryIcon of the category CAT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        fs::remove_all(container);
        fs::remove_all(store);
        fs::remove_all(conflicts);
        // Reports are recorded process-wide, so they are cleared for the count of one below to
        // belong to this case.
        ErrorManagement::clearRecordedReports();
        const Item remote = item(c.path);
        const auto local = iCloudPaths::urlIntoContext(remote.url, store, &pass.knownFolders());
        ASSERT_TRUE(local);
        // The store's copy is 100 seconds old and the container's is written now. Age would
        // therefore favour the container, and only the size can be the reason for the refusal.
        write(*local, "store copy", 100);
        writeSparse(remote.url, c.size);

        // The second round meets the same oversized file again and must add neither a report nor
        // another kept entry.
        for (int launch = 0; launch < 2; ++launch) EXPECT_FALSE(sync->syncFile(remote, store, pass));
        // Measured first: a replaced copy is never read whole.
        ASSERT_EQ(fs::file_size(*local), std::string("store copy").size());
        EXPECT_EQ(read(*local), "store copy");
        const auto reports = ErrorManagement::recordedReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].context, OversizeArrival::kErrorContext);
        EXPECT_NE(reports[0].message.find(std::string("The file ") + c.named), std::string::npos) << reports[0].message;
        EXPECT_NE(reports[0].message.find("is too large (" + std::to_string(c.size) + " bytes"), std::string::npos);
        // Exactly one regular file may lie under the conflicts folder. It must be the very file of
        // the container, not a copy, and the report must give its path.
        size_t kept = 0;
        for (const auto& entry : fs::recursive_directory_iterator(conflicts))
            if (entry.is_regular_file()) {
                ++kept;
                EXPECT_TRUE(fs::equivalent(entry.path(), remote.url));
                EXPECT_NE(reports[0].message.find(entry.path().string()), std::string::npos);
            }
        EXPECT_EQ(kept, 1u);
    }
    // A property list at its bound is taken.
    ErrorManagement::clearRecordedReports();
    const Item remote = item(std::string(kItemFolder) + "/item-info.plist");
    const std::string opening = "<plist version=\"1.0\"><dict><key>note</key><string>";
    const std::string closing = "</string></dict></plist>";
    // The filler is the bound less the lengths of the opening and closing text, so the whole file
    // comes to exactly kPropertyListBytes and is still a valid dictionary.
    write(remote.url,
          opening + std::string(OutsideFileBound::kPropertyListBytes - opening.size() - closing.size(), 'n') + closing);
    EXPECT_TRUE(sync->syncFile(remote, store, pass));
    EXPECT_EQ(fs::file_size(store / kItemFolder / "item-info.plist"), OutsideFileBound::kPropertyListBytes);
    EXPECT_TRUE(ErrorManagement::recordedReports().empty());
}

TEST_F(MetadataItemSyncTest, AContainerPropertyListThatIsNoDictionaryIsRefusedKeptAsideAndTheStoreKeepsItsCopy) {
    struct Case {
        const char* what;
        const char* path;
        std::string content;
    };
    // Three ways to be no dictionary: nesting too deep, text that breaks off after 60 characters,
    // and a valid list whose root is an array.
    const Case cases[] = {
        {"an item information nested 200,000 levels", "RootUserDocument/c_CAT/i_ITEM/item-info.plist",
         deepPropertyList()},
        {"a category information nested 200,000 levels", "RootUserDocument/c_CAT/category-info.plist",
         deepPropertyList()},
        {"a key record nested 200,000 levels", "iCloudKeys/DEVICE-B.plist", deepPropertyList()},
        {"an item information cut short", "RootUserDocument/c_CAT/i_ITEM/item-info.plist",
         dictionaryText("cut").substr(0, 60)},
        {"an item information that is a list", "RootUserDocument/c_CAT/i_ITEM/item-info.plist",
         "<plist version=\"1.0\"><array><string>x</string></array></plist>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(container);
        fs::remove_all(store);
        fs::remove_all(conflicts);
        const Item remote = item(c.path);
        const auto local = iCloudPaths::urlIntoContext(remote.url, store);
        ASSERT_TRUE(local);
        // The store's copy is a valid dictionary and older than the container's, so the content
        // alone explains the refusal.
        write(*local, dictionaryText("store copy"), 100);
        write(remote.url, c.content);
        // Starts with the opposite of the expected value, as the accepted case below does with
        // true, so syncFile has to set it in both directions.
        bool refused = false;
        EXPECT_FALSE(sync->syncFile(remote, store, pass, &refused));
        EXPECT_TRUE(refused);
        // The store's copy stays; the refused version is kept whole, aside.
        EXPECT_EQ(read(*local), dictionaryText("store copy"));
        std::vector<std::string> kept;
        for (const auto& entry : fs::recursive_directory_iterator(conflicts))
            if (entry.is_regular_file()) {
                EXPECT_TRUE(entry.path().parent_path().filename().string().ends_with(" refused"));
                kept.push_back(read(entry.path()));
            }
        // Comparing the whole list checks two things at once: that a single file was kept and that
        // its bytes are unchanged.
        EXPECT_EQ(kept, std::vector<std::string>{c.content});
    }
    // A dictionary is copied as before, and not refused.
    const Item remote = item("RootUserDocument/c_CAT/i_ITEM/item-info.plist");
    write(remote.url, dictionaryText("container copy"));
    bool refused = true;
    EXPECT_TRUE(sync->syncFile(remote, store, pass, &refused));
    EXPECT_FALSE(refused);
}

TEST_F(MetadataItemSyncTest, AFileNotYetLocalIsAskedForAndNotCopied) {
    // A status other than current counts as not there, even when some version is already on disk.
    for (const char* status : {Item::kDownloadingStatusNotDownloaded, Item::kDownloadingStatusDownloaded}) {
        SCOPED_TRACE(status);
        versions.downloads.clear();
        Item remote = item(std::string(kItemFolder) + "/item-info.plist");
        remote.downloadingStatus = status;
        // The file does exist in the container, so the refusal comes from the reported status and
        // not from a missing file.
        write(remote.url, "container copy");
        EXPECT_FALSE(sync->syncFile(remote, store, pass));
        EXPECT_FALSE(sync->fileExistAndIsDownloaded(remote));
        // Asked again on each call.
        EXPECT_EQ(versions.downloads, (std::vector<fs::path>{remote.url, remote.url}));
        EXPECT_FALSE(fs::exists(store / kItemFolder / "item-info.plist"));
    }
    // Without a status: whether the file is there.
    Item unreported = item(std::string(kItemFolder) + "/icon");
    // With no status to go by, the answer follows the disk: false before the icon is written, true
    // after.
    unreported.downloadingStatus.reset();
    EXPECT_FALSE(sync->fileExistAndIsDownloaded(unreported));
    write(unreported.url, "icon");
    EXPECT_TRUE(sync->fileExistAndIsDownloaded(unreported));
}

TEST_F(MetadataItemSyncTest, HostileContainerPathsAndLinksCopyNothing) {
    const fs::path outside = root() / "outside.txt";
    write(outside, "not the store's");
    // The paths step upwards or lie outside the known folders. `i_..` is an ordinary folder name
    // to the file system, but it reads as `..` once the prefix is cut off.
    const char* hostile[] = {"RootUserDocument/c_CAT/i_../file", "RootUserDocument/c_../../x/file",
                             "iCloudKeys/../../x.plist", "Elsewhere/file"};
    for (const char* path : hostile) {
        SCOPED_TRACE(path);
        Item remote = item(path);
        EXPECT_FALSE(sync->syncFile(remote, store, pass));
    }
    // A container document that is a link to another file.
    const fs::path link = container / kItemFolder / "file";
    fs::create_directories(link.parent_path());
    // The link's target is a readable regular file, so a copy that followed the link would succeed
    // and put foreign content into the store.
    fs::create_symlink(outside, link);
    EXPECT_FALSE(sync->syncFile(item(std::string(kItemFolder) + "/file"), store, pass));
    EXPECT_FALSE(fs::exists(store / kItemFolder / "file"));
}

TEST_F(MetadataItemSyncTest, TheCurrentVersionWinsAndEveryLosingVersionIsKeptAside) {
    LogRecorder* recorder = nullptr;
    auto logger = std::make_shared<LogRecorder>();
    recorder = logger.get();
    platform::DDLog::addLogger(logger);

    const Item current = item(std::string(kItemFolder) + "/file");
    write(current.url, "current sealed bytes");
    // The losing versions lie outside the container, as separate files that the fake's list points
    // to.
    const fs::path first = root() / "versions" / "1.conflict";
    const fs::path second = root() / "versions" / "2.conflict";
    write(first, "sealed edit of the phone");
    write(second, "sealed edit of the tablet");
    // 1.7e9 seconds after 1970 is 2023-11-14 22:13:20 UTC. Folder names write the time with
    // hyphens, the log writes it with colons.
    const auto date = platform::Date::fromTimeIntervalSince1970(1.7e9);
    versions.conflicts[current.url] = {{first, date, "Anna's phone"}, {second, date, "Office tablet"}};

    sync->solveConflictIfNecessary(current);
    EXPECT_EQ(read(current.url), "current sealed bytes");
    // Both losing versions are marked resolved one by one, while the removal of other versions is
    // asked for once for the file.
    EXPECT_EQ(versions.resolved.size(), 2u);
    EXPECT_EQ(versions.removed, std::vector<fs::path>{current.url});
    const fs::path phone = conflicts / "i_ITEM" / "2023-11-14 22-13-20 Anna's phone" / "file";
    const fs::path tablet = conflicts / "i_ITEM" / "2023-11-14 22-13-20 Office tablet" / "file";
    EXPECT_EQ(read(phone), "sealed edit of the phone");
    EXPECT_EQ(read(tablet), "sealed edit of the tablet");
    // Owner-only, folders and files.
    for (const fs::path& folder : {conflicts, conflicts / "i_ITEM", phone.parent_path()})
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
    EXPECT_EQ(fs::status(phone).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // The log names the path, the date and the device, never the content.
    platform::DDLog::flushLog();
    bool named = false;
    {
        std::lock_guard lock(recorder->mutex);
        for (const auto& message : recorder->messages) {
            EXPECT_EQ(message.find("sealed edit"), std::string::npos) << message;
            // The path, the date and the device must appear in one message; parts spread over
            // several would not count.
            named |= message.find(phone.string()) != std::string::npos &&
                     message.find("2023-11-14 22:13:20") != std::string::npos &&
                     message.find("Anna's phone") != std::string::npos;
        }
    }
    EXPECT_TRUE(named);
    // The logger was added to a process-wide list, so it is taken out again before the test ends.
    platform::DDLog::removeLogger(logger);

    // A second conflict of the same second from the same device gets its own folder.
    versions.conflicts[current.url] = {{first, date, "Anna's phone"}};
    sync->solveConflictIfNecessary(current);
    EXPECT_EQ(read(phone.parent_path().parent_path() / "2023-11-14 22-13-20 Anna's phone 2" / "file"),
              "sealed edit of the phone");
}

TEST_F(MetadataItemSyncTest, NothingIsDiscardedWhenALosingVersionCannotBeKept) {
    const Item current = item(std::string(kItemFolder) + "/file");
    write(current.url, "current");
    // The listed version file was never written, so keeping it aside must fail.
    versions.conflicts[current.url] = {{root() / "versions" / "gone.conflict",
                                        platform::Date::fromTimeIntervalSince1970(1.7e9), "Anna's phone"}};
    sync->solveConflictIfNecessary(current);
    // Keeping comes before discarding: after the failure nothing is marked resolved or removed,
    // and the conflict stays listed for a later attempt.
    EXPECT_TRUE(versions.resolved.empty());
    EXPECT_TRUE(versions.removed.empty());
    EXPECT_EQ(versions.conflicts.count(current.url), 1u);

    // No conflicts: the other versions go all the same; no list: nothing happens.
    versions.conflicts.clear();
    sync->solveConflictIfNecessary(current);
    EXPECT_EQ(versions.removed, std::vector<fs::path>{current.url});
    // Cleared so that the removal recorded just before is not taken for one made without a list.
    versions.removed.clear();
    versions.noList = true;
    sync->solveConflictIfNecessary(current);
    EXPECT_TRUE(versions.removed.empty());
}

}  // namespace
}  // namespace kestrin::test
