/*
 * Checks where EncFileManagement puts its folders and files, and how it creates, marks, empties,
 * moves and deletes them. Folder getters create on demand, so asking for a path can change the
 * disk, whereas key file and iCloud paths are only computed. The backup mark is set only at
 * creation, which makes the order of calls matter in several tests. Failed moves and deletions are
 * followed through two channels: the state left on disk and the reports recorded by
 * ErrorManagement.
 */
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "crypto/DataKeyFactory.h"
#include "crypto/iCloudKeyManagement.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "tests/store/StoreFilesFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::NSFileManager;

class EncFileManagementDirectoriesTest : public StoreFilesTest {
protected:
    fs::path library() const { return platform::DeviceFolder::library(); }
    fs::path caches() const {
        return platform::DeviceFolder::appGroupContainer(EncFileManagement::kAppGroupIdentifier) / "Library/Caches";
    }
    // Computed here without calling dirTemp, so using it in an expectation does not create the
    // folder.
    fs::path temp() const { return platform::DeviceFolder::tmp() / "com.tarsell.Kestrin"; }
};

// Every getter: where its folder lies, that nothing is there before the call,
// that the call makes it, and whether it is kept out of backups.
TEST_F(EncFileManagementDirectoriesTest, EveryGetterCreatesItsFolderLazilyAndMarksTheExcludedOnes) {
    using Getter = std::function<std::optional<fs::path>()>;
    // Some getters return a plain path and others an optional. This wraps the plain kind so that
    // both fit the Getter type of the table.
    auto always = [](fs::path (*getter)()) { return Getter([getter] { return std::optional<fs::path>(getter()); }); };
    struct Case {
        const char* name;
        Getter getter;
        fs::path expected;
        bool excluded;
    };
    const fs::path privateDocs = library() / "Private Documents";
    // Parent folders stand before their children, for example dirTemp before dirBackup. A getter
    // creates missing parents too, so a child listed first would make its parent count as
    // preexisting, and the parent's mark and re-creation would go unchecked.
    const std::vector<Case> cases = {
        {"dirPrivateDocument", EncFileManagement::dirPrivateDocument, privateDocs, false},
        {"dirLocalContainer", EncFileManagement::dirLocalContainer, privateDocs / "UserContext", false},
        {"dirKeysForContextName", [] { return EncFileManagement::dirKeysForContextName("FileContextDefault"); },
         privateDocs / "UserContext/FileContextDefault/contextKeys", false},
        {"dirKeys", EncFileManagement::dirKeys, privateDocs / "UserKeys", false},
        {"dirConfig_NoBackup", EncFileManagement::dirConfig_NoBackup, privateDocs / "ConfigData", true},
        {"dirLogWrongLoginAttemps", EncFileManagement::dirLogWrongLoginAttemps, privateDocs / "UserLog", false},
        {"dirTempImported", always(EncFileManagement::dirTempImported), privateDocs / "UserFileWaitingForImport",
         false},
        {"diriCloudInSimulator", EncFileManagement::diriCloudInSimulator, library() / "ICLOUD_SIMULATOR", false},
        {"dirCache", EncFileManagement::dirCache, caches(), true},
        {"dirLog", EncFileManagement::dirLog, caches() / "com.tarsell.kestrin.userIssueLog", true},
        {"dirPreviewItem", EncFileManagement::dirPreviewItem, caches() / "com.tarsell.kestrin.configCardPreview", true},
        {"dirDefaultSplashScreen", EncFileManagement::dirDefaultSplashScreen,
         caches() / "com.tarsell.kestrin.defaultSplashScreen", true},
        {"DEPRECATED_dirCache", always(EncFileManagement::DEPRECATED_dirCache),
         platform::DeviceFolder::home() / "Library/Caches", true},
        {"dirFieldMappingCache", always(EncFileManagement::dirFieldMappingCache),
         platform::DeviceFolder::home() / "Library/Caches/fieldMappings", true},
        {"dirApplicationPreferences", always(EncFileManagement::dirApplicationPreferences),
         platform::DeviceFolder::home() / "Library/Caches/Preferences", true},
        {"dirTemp", always(EncFileManagement::dirTemp), temp(), true},
        {"dirRestoreBackup", EncFileManagement::dirRestoreBackup, temp() / "RESTORE", true},
        {"dirBackup", EncFileManagement::dirBackup, temp() / "BACKUP", true},
        {"dirTempNotEncryptedFile", EncFileManagement::dirTempNotEncryptedFile, temp() / "TEMP_UNENCRYPTED", true},
        {"dirTempForTest", always(EncFileManagement::dirTempForTest), temp() / "TEST", true},
        {"dirTempContainer", EncFileManagement::dirTempContainer, temp() / "TEST/Private Documents", true},
        {"dirPublicDocument", EncFileManagement::dirPublicDocument, platform::DeviceFolder::documents(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Folders the platform makes itself (Library/Caches, Documents) may
        // exist already; the others must not exist before their getter runs.
        const bool preexisting = file_information::fileExist(c.expected);
        // Whether the folder existed has to be recorded before this call, since the call creates
        // it.
        auto result = c.getter();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.expected);
        EXPECT_TRUE(file_information::isDirectory(c.expected));
        // Deleted, the folder comes back with the next call.
        if (!preexisting) {
            // The mark is compared only for a folder this getter has just made, because a folder
            // that was already there keeps whatever mark it had.
            EXPECT_EQ(NSFileManager::isExcludedFromBackup(c.expected), c.excluded);
            fs::remove_all(c.expected);
            // Only the path and the existence of the folder are checked the second time, not its
            // backup mark.
            EXPECT_EQ(c.getter(), c.expected);
            EXPECT_TRUE(file_information::isDirectory(c.expected));
        }
    }
    // These getters are second names for folders in the table: whatever is written for sharing
    // lands in the backup folder, and the HTTP server root is the whole temporary folder.
    EXPECT_EQ(EncFileManagement::dirSharing(), EncFileManagement::dirBackup());
    EXPECT_EQ(EncFileManagement::dirHTTPServerRoot(), EncFileManagement::dirTemp());
    EXPECT_TRUE(ErrorManagement::recordedReports().empty());
}

TEST_F(EncFileManagementDirectoriesTest, OnlyTheFolderAskedForIsMarkedNeverItsParentsOrAnExistingOne) {
    const fs::path deep = root() / "a/b/c";
    // Three missing levels are created by one call, yet only the last, c, is marked. Its parent b
    // stays unmarked, so other content placed there is still backed up.
    EXPECT_EQ(EncFileManagement::directoryWithCreationAtPath(deep, true), deep);
    EXPECT_TRUE(NSFileManager::isExcludedFromBackup(deep));
    EXPECT_FALSE(NSFileManager::isExcludedFromBackup(root() / "a/b"));

    const fs::path existing = root() / "existing";
    fs::create_directories(existing);
    EXPECT_EQ(EncFileManagement::directoryWithCreationAtPath(existing, true), existing);
    // Asking for the mark on a folder that already exists succeeds but does not apply it. A caller
    // that needs the mark has to be the one creating the folder.
    EXPECT_FALSE(NSFileManager::isExcludedFromBackup(existing));

    // No input path gives no output path, so getters can pass on an optional base without testing
    // it first.
    EXPECT_EQ(EncFileManagement::directoryWithCreationAtPath(std::nullopt, true), std::nullopt);
    // A file in the way: creation fails, no path is answered.
    writeFile(root() / "blocker", "x");
    // blocker is a regular file, so no folder can be made beneath it. The empty answer is the only
    // failure signal checked here.
    EXPECT_EQ(EncFileManagement::directoryWithCreationAtPath(root() / "blocker/sub", false), std::nullopt);
}

TEST_F(EncFileManagementDirectoriesTest, KeyFilePathsAreTheCryptoLayersAndCreateNoFile) {
    // Both layers have to agree on this path, or one would look for the main key where the other
    // does not keep it.
    EXPECT_EQ(EncFileManagement::fileAppKeys(), DataKeyFactory::mainKeyFilePath());
    EXPECT_EQ(EncFileManagement::fileAppKeys(), library() / "Private Documents/UserKeys/keys");
    EXPECT_EQ(EncFileManagement::fileAppFakeKeys(), library() / "Private Documents/UserKeys/fakekeys");
    // Computing the path may create the UserKeys folder, but the key file itself must not appear.
    EXPECT_FALSE(file_information::fileExist(EncFileManagement::fileAppKeys()));
}

TEST_F(EncFileManagementDirectoriesTest, WithoutAnICloudContainerNothingIsInICloud) {
    EXPECT_EQ(EncFileManagement::diriCloudContainer(), std::nullopt);
    EXPECT_EQ(EncFileManagement::diriCloudKey(), std::nullopt);
    EXPECT_FALSE(Vault::app()->files()->isPathInIcloud(root() / "anything"));

    iCloudKeyManagement::sharedInstance()->setICloudPath(std::string(), {});
    EXPECT_EQ(EncFileManagement::diriCloudContainer(), std::nullopt);

    const fs::path container = root() / "cloud-container";
    // From here on the shared key manager holds a container path, and the getters and
    // isPathInIcloud answer from it without the folder having to exist.
    iCloudKeyManagement::sharedInstance()->setICloudPath(container.string(), {});
    EXPECT_EQ(EncFileManagement::diriCloudContainer(), container);
    EXPECT_FALSE(file_information::fileExist(container));  // never created by the getter
    EXPECT_EQ(EncFileManagement::diriCloudKey(), container / "iCloudKeys");
    EXPECT_TRUE(Vault::app()->files()->isPathInIcloud(container / "iCloudKeys/x.plist"));

    // A deletion inside the container runs coordinated and removes the item.
    writeFile(container / "iCloudKeys/x.plist", "x");
    // Returns nothing, so the outcome is read from the disk.
    Vault::app()->files()->removeFileWithErrorManagementAtPath(container / "iCloudKeys/x.plist");
    EXPECT_FALSE(file_information::fileExist(container / "iCloudKeys/x.plist"));
}

TEST_F(EncFileManagementDirectoriesTest, LogoutCleaningKeepsExactlyTheBackupFolder) {
    auto backup = EncFileManagement::dirBackup();
    ASSERT_TRUE(backup);
    // The content serves as a witness: it would be lost if the folder were deleted and made again
    // instead of being spared.
    writeFile(*backup / "export.vqbx", "backup in progress");
    EncFileManagement::dirRestoreBackup();
    EncFileManagement::dirTempNotEncryptedFile();
    EncFileManagement::dirTempForTest();
    writeFile(temp() / "loose.txt", "x");
    fs::create_directories(temp() / "backup");  // differs only in case: not kept
    // Dot files get no exemption in this cleaning, unlike in removeContentOfDirectoryAtPath, which
    // keeps them.
    writeFile(temp() / ".hidden", "x");

    Vault::app()->files()->cleanTempFolderExceptBackupFiles();

    std::vector<std::string> left;
    // A directory_iterator also lists dot files, so the single-element comparison below proves
    // that .hidden is gone as well.
    for (const auto& entry : fs::directory_iterator(temp())) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"BACKUP"});
    EXPECT_EQ(readFile(*backup / "export.vqbx"), "backup in progress");
    EXPECT_TRUE(NSFileManager::isExcludedFromBackup(*backup));

    // The full cleaning spares nothing: the backup goes too, and so does the temporary folder
    // itself. It must not run while an export is still needed.
    Vault::app()->files()->cleanTempFolder();
    EXPECT_FALSE(file_information::fileExist(temp()));
    EXPECT_EQ(EncFileManagement::dirTemp(), temp());  // made again on demand
    EXPECT_TRUE(file_information::isDirectory(temp()));
}

TEST_F(EncFileManagementDirectoriesTest, EmptyingAFolderKeepsItsDotFilesAndTheFolder) {
    // A missing folder counts as already empty and therefore succeeds.
    EXPECT_TRUE(EncFileManagement::removeContentOfDirectoryAtPath(root() / "missing"));
    const fs::path folder = root() / "folder";
    writeFile(folder / ".keep", "x");
    writeFile(folder / "a", "x");
    // Puts a file inside a subfolder, so removing sub requires a recursive deletion.
    writeFile(folder / "sub/b", "x");
    EXPECT_TRUE(EncFileManagement::removeContentOfDirectoryAtPath(folder));
    EXPECT_TRUE(file_information::fileExist(folder / ".keep"));
    EXPECT_FALSE(file_information::fileExist(folder / "a"));
    EXPECT_FALSE(file_information::fileExist(folder / "sub"));
    EXPECT_TRUE(EncFileManagement::removeContentOfDirectoryAtPath(folder));  // only dot files left: still YES
}

TEST_F(EncFileManagementDirectoriesTest, DeletionOfNothingShowsNothingAndAFailureThatLeavesTheItemIsShown) {
    auto files = Vault::app()->files();
    files->removeFileWithErrorManagementAtPath(root() / "nothing-here");
    // Deleting something absent reaches the wanted state already, so no error is shown to the
    // user.
    EXPECT_TRUE(ErrorManagement::recordedReports().empty());

    if (::geteuid() == 0) return;  // root removes whatever the permissions say
    writeFile(root() / "locked/inner/file", "x");
    // Without write permission on inner, its file cannot be unlinked, so neither inner nor locked
    // can be removed. Read and execute stay set, which still lets the folder be listed and
    // entered.
    fs::permissions(root() / "locked/inner", fs::perms::owner_read | fs::perms::owner_exec);
    files->removeFileWithErrorManagementAtPath(root() / "locked");
    // Write permission is restored before the assertion, which may end the test early; otherwise
    // the tree would stay impossible to delete for later cleanup.
    fs::permissions(root() / "locked/inner", fs::perms::owner_all);
    ASSERT_EQ(ErrorManagement::recordedReports().size(), 1u);
    EXPECT_EQ(ErrorManagement::recordedReports()[0].message.rfind("Error in removing content at path ", 0), 0u);
}

TEST_F(EncFileManagementDirectoriesTest, MoveWithReplaceIsOneRenameThatNeverLosesTheOldFileOnFailure) {
    writeFile(root() / "new", "new content");
    writeFile(root() / "old", "old content");
    EXPECT_TRUE(EncFileManagement::moveFileWithReplaceFromURL(root() / "new", root() / "old"));
    EXPECT_EQ(readFile(root() / "old"), "new content");
    EXPECT_FALSE(file_information::fileExist(root() / "new"));

    // A missing source: the destination stays, the failure is shown.
    EXPECT_FALSE(EncFileManagement::moveFileWithReplaceFromURL(root() / "gone", root() / "old"));
    // The previous move has already put the new content here, so that is what a failed replacement
    // has to preserve.
    EXPECT_EQ(readFile(root() / "old"), "new content");
    EXPECT_EQ(reportsWithContext("moveFileWithReplace"), 1u);

    // A folder over a non-empty folder.
    writeFile(root() / "dirA/one", "A");
    writeFile(root() / "dirB/two", "B");
    EXPECT_TRUE(EncFileManagement::moveFileWithReplaceFromURL(root() / "dirA", root() / "dirB"));
    EXPECT_EQ(readFile(root() / "dirB/one"), "A");
    // The destination is replaced as a whole, not merged: one arrives and two disappears.
    EXPECT_FALSE(file_information::fileExist(root() / "dirB/two"));
}

// A folder over a folder takes two moves: the old one aside, the new one in.
// When the second fails, the old folder is back whole and nothing is left aside.
TEST_F(EncFileManagementDirectoriesTest, AFolderReplacementWhoseSecondMoveFailsKeepsTheOldFolder) {
    // One row per replacing function: how to make its second move fail, how to call it, and the
    // context under which its failure has to be reported.
    struct Case {
        const char* name;
        std::function<void(const fs::path& destination)> failSecondMove;
        std::function<bool(const fs::path& from, const fs::path& to)> replace;
        const char* reported;
    };
    const std::vector<Case> cases = {
        {"moveFileWithReplace",
         [](const fs::path& destination) {
             // Only the move of the new folder in: the old one may come back.
             NSFileManager::setFaultBeforeMove([destination, failed = false](const fs::path& to) mutable {
                 if (to != destination || failed) return 0;
                 failed = true;
                 return EIO;
             });
         },
         EncFileManagement::moveFileWithReplaceFromURL, "moveFileWithReplace"},
        {"replaceItemToURL",
         [](const fs::path& destination) {
             // This hook acts on renames and has no one-time flag: each rename onto the
             // destination is refused for as long as the hook is installed, while renames to other
             // paths go through.
             NSFileManager::setFaultBeforeRename(
                 [destination](const fs::path& to) { return to == destination ? EIO : 0; });
         },
         [](const fs::path& from, const fs::path& to) { return file_structure::replaceItemToURL(from, to); },
         "replateItemToURL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case keeps the listing below free of the other case's files.
        const fs::path folder = root() / c.name;
        writeFile(folder / "new/one", "A");
        writeFile(folder / "old/two", "B");
        c.failSecondMove(folder / "old");
        EXPECT_FALSE(c.replace(folder / "new", folder / "old"));
        // The hooks are set through static functions and would otherwise stay active for the next
        // case, so both are cleared whichever one was used.
        NSFileManager::setFaultBeforeMove(nullptr);
        NSFileManager::setFaultBeforeRename(nullptr);
        EXPECT_EQ(readFile(folder / "old/two"), "B");
        EXPECT_FALSE(file_information::fileExist(folder / "old/one"));
        std::vector<std::string> entries;
        for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path().filename().string());
        // The order in which a directory_iterator returns entries is unspecified, so the names are
        // sorted before the comparison.
        std::sort(entries.begin(), entries.end());
        // Both names must be present: the source folder new also survives the failure, which
        // leaves the caller able to try again.
        EXPECT_EQ(entries, (std::vector<std::string>{"new", "old"})) << "nothing left aside";
        EXPECT_EQ(reportsWithContext(c.reported), 1u);
    }
}

TEST_F(EncFileManagementDirectoriesTest, TemporaryPathsStayInTheTemporaryFolder) {
    auto files = Vault::app()->files();
    // With true, the parent folder is created and the file is not, so the caller can write to the
    // path at once.
    const fs::path path = files->temporaryPathFileWithPath("sharing/items.vqis", true);
    EXPECT_EQ(path, temp() / "sharing/items.vqis");
    EXPECT_TRUE(file_information::isDirectory(temp() / "sharing"));
    EXPECT_FALSE(file_information::fileExist(path));
    // The leading slash has to be dropped before joining, because a filesystem path joined with an
    // absolute one becomes the absolute one and would leave the temporary folder. With false, not
    // even the parent is created.
    EXPECT_EQ(files->temporaryPathFileWithPath("/abs/x", false), temp() / "abs/x");
    EXPECT_FALSE(file_information::fileExist(temp() / "abs"));
}

}  // namespace
}  // namespace kestrin::test
