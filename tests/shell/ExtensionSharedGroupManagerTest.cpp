/*
 * Exports a vault's web logins and its key file into the one data file shared with the extension,
 * then opens or inspects that file. The first fixture saves a key file holding two device keys
 * under a known passcode; its tests add logins, export, and check the passcode, the bytes, the
 * permissions and what happens to a file already in place. The second fixture covers the stamp
 * that lets an export skip writing when nothing changed. A stamp needs store files that were not
 * changed just now, so those tests age the files before exporting.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "common/ExtensionSharedNames.h"
#include "crypto/KeyFile.h"
#include "common/DoorNotifications.h"
#include "crypto/NSMutableData+Crypto.h"
#include "items/ExtensionItems.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/NSUserDefaults.h"
#include "shell/ExtensionSharedFileRefresher.h"
#include "shell/ExtensionSharedFileStamp.h"
#include "shell/ExtensionSharedGroupManager.h"
#include "shell/ExtensionSharedPreferencesManager.h"
#include "store/AuthenticationManagement.h"
#include "store/Vault.h"
#include "tests/items/ItemCommitFixture.h"
#include "ui/category/CreateCategoryViewController.h"

namespace kestrin::test {

namespace {

constexpr const char* kExtensionPasscode = "1357";
// Used both for the stored preference and for deriving the master key, so that the two agree.
constexpr const char* kPasswordType = "FourDigitController";

// The inode and modification time of a file: a rewrite changes both.
std::pair<ino_t, std::int64_t> identityOf(const std::filesystem::path& path) {
    struct stat info {};
    // A missing file gives {0, 0}, which differs from the identity of a written file; callers that
    // need the file to exist check that separately.
    if (::stat(path.c_str(), &info) != 0) return {0, 0};
    // Seconds are widened before the multiplication and become nanoseconds: 2 s and 5 ns give
    // 2000000005.
    return {info.st_ino, static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Keeps the permission bits only, so a regular file's 0100600 gives 0600. A missing file gives 0,
// which matches none of the expected modes. stat() follows links, so this alone does not show that
// the path is a plain file.
unsigned modeOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

}  // namespace

// A vault with web logins whose main key file opens with kExtensionPasscode.
class ExtensionSharedGroupManagerTest : public ItemCommitTest {
protected:
    // The second key is added before the key file is saved, so the file holds both keys and an
    // export carries both to the extension.
    void SetUp() override {
        ItemCommitTest::SetUp();
        ExtensionSharedGroupManager::resetSharedInstance();
        ExtensionSharedPreferencesManager::setSharedPreferencePasswordType(std::string(kPasswordType));
        // A second device's key in the file too: every key must open.
        Vault::app()->dataKeys()->addDataKey(SecureBytes::fromString("0123456789abcdef0123456789abcdef"),
                                                     "OTHER-DEVICE");
        saveKeyFileFor(kExtensionPasscode);
        // Counts the successful checks; the null object means that the sender does not matter.
        observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            kExtensionAuthenticatedNotification, nullptr,
            [this](const platform::NSNotification&) { ++authenticated; });
    }
    // The observer goes first because its block captures this fixture and must not run once the
    // fixture is being taken down.
    void TearDown() override {
        observer.reset();
        ExtensionSharedGroupManager::resetSharedInstance();
        ItemCommitTest::TearDown();
    }

    // Seals the vault's current data keys with a master key derived from the passcode and writes
    // them over the main key file. Calling it again with another passcode is how a test changes
    // the passcode. A failed ASSERT leaves only this helper; the test goes on but is marked as
    // failed.
    void saveKeyFileFor(const std::string& passcode) {
        auto key = MasterKeyManagement::generateKeyDataWithPassword(passcode, std::string(kPasswordType));
        ASSERT_TRUE(key);
        platform::Error error;
        ASSERT_TRUE(Vault::app()->dataKeys()->saveDataKeysWithMasterKey(key->span(),
                                                                                DataKeyFactory::mainKeyFilePath(), &error))
            << error.localizedDescription();
    }

    // Adds an item with a title and a user name to the fixture's category and saves it; the
    // password and the address stay unset.
    void login(const std::string& title, const std::string& user) {
        auto item = ItemInterationController::createNewItemInterationControllerIntoCatIC(categoryIC(kCategoryID),
                                                                                        templateIC());
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->setTitle(title));
        item->setValueForFieldName(user, "Username");
        ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    }

    // Puts a property list in the shared file's place without going through the export, so that a
    // test can supply stale or damaged content.
    void writeDataFile(const platform::Value& root) {
        ASSERT_TRUE(platform::PropertyList::writeFile(root, ExtensionSharedGroupManager::dataURLInSharedContext(),
                                                      platform::PropertyList::Format::XML));
    }

    std::shared_ptr<platform::NotificationObserver> observer;
    // How often kExtensionAuthenticatedNotification was posted during the test.
    int authenticated = 0;
};

TEST_F(ExtensionSharedGroupManagerTest, TheRightPasscodeOpensEveryKeyOfTheExportedFile) {
    login("Mail", "alice");
    login("Bank", "bob");
    platform::Error error;
    ASSERT_TRUE(ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension(&error))
        << error.localizedDescription();
    auto path = ExtensionSharedGroupManager::dataURLInSharedContext();
    ASSERT_TRUE(std::filesystem::exists(path));
    // Only the owner may read the file or enter its folder, as the file carries the sealed keys.
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(path.parent_path()), 0700u);
    // The keys are the key file's content exactly, not a re-encoding of it.
    auto root = platform::PropertyList::readFile(path);
    ASSERT_TRUE(root && root->dictionary());
    EXPECT_EQ(root->dictionary()->size(), 2u);
    EXPECT_EQ(*(*root)["keys"].dictionary(), *KeyFile::readDictionary(DataKeyFactory::mainKeyFilePath()));
    EXPECT_EQ((*root)["items"].dictionary()->size(), 2u);

    EXPECT_TRUE(ExtensionSharedGroupManager::isPasswordGood(std::string(kExtensionPasscode)));
    // A right passcode posts the notification exactly once.
    EXPECT_EQ(authenticated, 1);
    auto shared = ExtensionSharedGroupManager::sharedInstance();
    // One key belongs to this device and one to "OTHER-DEVICE"; both were sealed under the same
    // master key.
    EXPECT_EQ(shared->availableKeyCount(), 2u);
    auto other = shared->dataKeyForDevice("OTHER-DEVICE");
    ASSERT_TRUE(other);
    // The key comes back as the very text that SetUp put in, so it was decrypted and not merely
    // found.
    EXPECT_EQ(other->toString(), "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(shared->dataKeyForDevice(CryptoHelper::getDeviceID()));
    ASSERT_TRUE(shared->allItems());
    EXPECT_EQ(shared->allItems()->dictionary()->size(), 2u);
}

// The file holds exactly the bytes the property-list library gives for the
// dictionary of the key file and the records, whatever the vault holds (each
// row adds its logins to those of the rows before), small or large.
TEST_F(ExtensionSharedGroupManagerTest, TheFileIsTheLibrarysDocumentOfKeysAndRecords) {
    // An empty user, password or address is not set on the item at all, while the title is set
    // even when empty.
    struct Login {
        std::string title;
        std::string user;
        std::string password;
        std::string url;
    };
    // The vault is not emptied between rows, so it holds 1, 3, 6, 8 and then 9 of these items at
    // the five exports.
    const std::vector<std::vector<Login>> vaults = {
        {{"Mail", "alice", "", ""}},
        {{"Bank & <Co>", "bob", "s3cret&<>", "https://bank.example.org/?a=1&b=2"}, {"No user", "", "pw", ""}},
        {{"", "carol", "", "https://x.example"},
         {std::string(90, 'T'), std::string(200, 'u'), std::string(57, 'p'), "u"},
         {"Mail", "alice", "same", "same"}},
        // Records past the room the writer starts with, then a file written
        // after a large one.
        {{"Huge", "dave", "", std::string(600 * 1024, 'w')},
         {"Huger", "erin", std::string(300 * 1024, 'p'), std::string(700 * 1024, 'v')}},
        {{"After", "frank", "", ""}},
    };
    for (size_t v = 0; v < vaults.size(); ++v) {
        SCOPED_TRACE(v);
        for (const Login& entry : vaults[v]) {
            // login() sets only a user name, so the items are built here field by field.
            auto item = ItemInterationController::createNewItemInterationControllerIntoCatIC(categoryIC(kCategoryID),
                                                                                            templateIC());
            ASSERT_TRUE(item);
            ASSERT_TRUE(item->setTitle(entry.title));
            if (!entry.user.empty()) item->setValueForFieldName(entry.user, "Username");
            if (!entry.password.empty()) item->setValueForFieldName(entry.password, "Password");
            if (!entry.url.empty()) item->setValueForFieldName(entry.url, "Url");
            ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
        }
        platform::Error error;
        ASSERT_TRUE(ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension(&error))
            << error.localizedDescription();
        // The expected document is put together apart from the export, from the key file and the
        // records, and written by the library.
        auto keys = KeyFile::readDictionary(DataKeyFactory::mainKeyFilePath());
        ASSERT_TRUE(keys);
        platform::Value::Dictionary root;
        root.emplace("items", ExtensionItems::getExtensionAllItemsDictionary(*keys));
        root.emplace("keys", platform::Value(*keys));
        const auto expected =
            platform::PropertyList::writeWithLibrary(platform::Value(std::move(root)), platform::PropertyList::Format::XML);
        // Bytes are compared and not parsed values, so the order of the entries, the escaping and
        // the layout must match too.
        EXPECT_EQ(platform::NSFileManager::contentsAtPath(ExtensionSharedGroupManager::dataURLInSharedContext()),
                  expected);
    }
}

TEST_F(ExtensionSharedGroupManagerTest, WrongPasscodesAndHollowFilesAnswerNoAndKeepNothing) {
    login("Mail", "alice");
    ASSERT_TRUE(ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension());
    // One good export serves as the model; each row gets its own copy to damage, so the rows do
    // not affect each other.
    auto exported = *platform::PropertyList::readFile(ExtensionSharedGroupManager::dataURLInSharedContext());

    struct Case {
        const char* name;
        std::optional<std::string> passcode;
        std::function<platform::Value(platform::Value)> file;  // the file to check against; null: none
    };
    // Leaves the file good, so that in these rows only the passcode can be the reason for the
    // refusal.
    auto same = [](platform::Value v) { return v; };
    const std::vector<Case> cases = {
        {"wrong passcode", std::string("9999"), same},
        {"empty passcode", std::string(""), same},
        {"no passcode", std::nullopt, same},
        {"empty key list", std::string(kExtensionPasscode),
         [](platform::Value v) {
             v.set("keys", platform::Value(platform::Value::Dictionary{}));
             return v;
         }},
        {"no key list", std::string(kExtensionPasscode),
         [](platform::Value v) {
             // Unlike the row before, the entry itself is missing, so the lookup of the key list
             // has to cope with finding nothing.
             v.dictionary()->erase("keys");
             return v;
         }},
        {"a key that is not data", std::string(kExtensionPasscode),
         [](platform::Value v) {
             (*v.dictionary())["keys"].set("BROKEN", platform::Value(42LL));
             // The two real keys are still in the list: one bad entry is enough to refuse the
             // whole file.
             return v;
         }},
        {"a key of another passcode", std::string(kExtensionPasscode),
         [](platform::Value v) {
             // This key is sealed under a master key made from "0000", so the right passcode opens
             // the other two keys but not this one.
             auto other = MasterKeyManagement::generateKeyDataWithPassword(std::string("0000"),
                                                                                            std::string(kPasswordType));
             platform::Bytes sealed = {'k', 'e', 'y'};
             // The bytes are encrypted in place, so "sealed" holds the ciphertext from here on.
             EXPECT_TRUE(Crypto::encryptWithBinaryKey(sealed, other->span()));
             (*v.dictionary())["keys"].set("STRANGER", platform::Value(sealed));
             return v;
         }},
        {"no file", std::string(kExtensionPasscode), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops keys that an earlier row might have left behind, so the count below speaks for
        // this row alone.
        ExtensionSharedGroupManager::resetSharedInstance();
        auto path = ExtensionSharedGroupManager::dataURLInSharedContext();
        std::filesystem::remove(path);
        if (c.file) writeDataFile(c.file(exported));
        EXPECT_FALSE(ExtensionSharedGroupManager::loadDataKeysFromSharedContextWithPassword(c.passcode));
        // Zero, and not the number of keys that did open: a refused file must leave no key
        // available, even where two of three are good.
        EXPECT_EQ(ExtensionSharedGroupManager::sharedInstance()->availableKeyCount(), 0u);
    }
    // Checked once after the loop, as no row may have announced a success.
    EXPECT_EQ(authenticated, 0);
}

TEST_F(ExtensionSharedGroupManagerTest, NoWebLoginRemovesTheFileAndAnUnreadableKeyFileKeepsIt) {
    auto path = ExtensionSharedGroupManager::dataURLInSharedContext();
    // Puts an old file in place first, so that its removal by the export can be seen.
    writeDataFile(platform::Value(platform::Value::Dictionary{{"keys", platform::Value::Dictionary{}}}));
    ASSERT_TRUE(ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension());
    EXPECT_FALSE(std::filesystem::exists(path)) << "no web login: no file";
    // Exporting again with nothing there is still fine.
    EXPECT_TRUE(ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension());

    login("Mail", "alice");
    ASSERT_TRUE(ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension());
    auto before = platform::NSFileManager::contentsAtPath(path);
    ASSERT_TRUE(before);
    // Exporting twice without changes rewrites an identical file.
    ASSERT_TRUE(ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension());
    // The content is compared and not the inode: the file may be written again here, but it has to
    // come out the same.
    EXPECT_EQ(platform::NSFileManager::contentsAtPath(path), before);
    // A damaged key file: the previous shared file stays as it was.
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(DataKeyFactory::mainKeyFilePath(), {'x', 'y'}));
    // An unreadable key file does not count as a failed export: the call returns true and leaves
    // the shared file alone.
    EXPECT_TRUE(ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension());
    EXPECT_EQ(platform::NSFileManager::contentsAtPath(path), before);
}

// Whatever stands in the file's place is replaced by the file: a pipe is
// neither waited on nor kept, a link is replaced without its target being
// touched, and a reader holding the old file open still reads all of it.
TEST_F(ExtensionSharedGroupManagerTest, WhatStandsInTheFilesPlaceIsReplacedNeverWaitedOnOrFollowed) {
    login("Mail", "alice");
    const auto path = ExtensionSharedGroupManager::dataURLInSharedContext();
    // Lies one folder above the shared one, so the link leads out of it: for /a/b/file the target
    // is /a/outside-target.
    const auto outside = path.parent_path().parent_path() / "outside-target";
    const platform::Bytes outsideBytes{'k', 'e', 'e', 'p'};
    // 3 MiB, far more than the new file with its single login, so a file cut short or overwritten
    // in place would show in what the reader gets.
    const platform::Bytes oldBytes(3u << 20, 'o');
    enum class Kind { Pipe, Link, HeldFile };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"a pipe", Kind::Pipe}, {"a link", Kind::Link}, {"an old file a reader holds open", Kind::HeldFile}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        // Forgets the last stamp, so that the export cannot take the file for up to date and skip
        // writing.
        ExtensionSharedFileStamp::record(std::nullopt);
        int reader = -1;
        if (c.kind == Kind::Pipe) {
            // Opening a pipe for writing blocks until a reader comes, and there is none: an export
            // that opened this path would hang the test.
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else if (c.kind == Kind::Link) {
            ASSERT_TRUE(platform::NSFileManager::writeAtomically(outside, outsideBytes));
            std::filesystem::create_symlink(outside, path);
        } else {
            ASSERT_TRUE(platform::NSFileManager::writeAtomically(path, oldBytes));
            // Opened before the export, so the descriptor stays with the old file's inode even
            // after another file has taken over its name.
            reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(reader, 0);
        }
        platform::Error error;
        ASSERT_TRUE(ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension(&error))
            << error.localizedDescription();
        // symlink_status() does not follow links, so a link left in place fails here even though
        // its target is a regular file.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
        EXPECT_EQ(modeOf(path), 0600u);
        auto root = platform::PropertyList::readFile(path);
        ASSERT_TRUE(root && root->dictionary());
        EXPECT_EQ((*root)["items"].dictionary()->size(), 1u);
        if (c.kind == Kind::Link) {
            // Had the export written through the link, the new document would now stand in the
            // target.
            EXPECT_EQ(platform::NSFileManager::contentsAtPath(outside), outsideBytes);
        }
        if (reader >= 0) {
            // One byte more than the old file, so a file that had grown would give a larger count
            // than the 3145728 expected.
            platform::Bytes read(oldBytes.size() + 1);
            EXPECT_EQ(::pread(reader, read.data(), read.size(), 0), static_cast<ssize_t>(oldBytes.size()));
            // Takes off the spare byte before the comparison, which would otherwise fail on the
            // size alone.
            read.resize(oldBytes.size());
            EXPECT_EQ(read, oldBytes);
            ::close(reader);
        }
    }
}

TEST_F(ExtensionSharedGroupManagerTest, TheFileFollowsLocksAndProtectionChangesOnceInstalled) {
    // Has to exist before the notifications are posted, since it is what answers them by
    // exporting; it lives until the test ends.
    ExtensionSharedFileRefresher refresher;
    auto path = ExtensionSharedGroupManager::dataURLInSharedContext();
    login("Mail", "alice");
    auto& center = platform::NSNotificationCenter::defaultCenter();
    // Before the first installation ends nothing is written.
    center.postNotificationName(CreateCategoryViewController::kCategoryProtectionChangedNotification);
    EXPECT_FALSE(std::filesystem::exists(path));
    // Stands for the end of the first installation; the same notification that did nothing above
    // now writes the file.
    platform::NSUserDefaults::standardUserDefaults()->setBool(true, kIsNotFirstLaunchKey);
    center.postNotificationName(CreateCategoryViewController::kCategoryProtectionChangedNotification);
    EXPECT_TRUE(std::filesystem::exists(path));
    // With the file gone, only the lock notification can be what brings it back.
    std::filesystem::remove(path);
    center.postNotificationName(AuthenticationManagement::kApplicationDidLockNotification);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(ExtensionSharedGroupManagerTest, SharedPreferencesRoundTripWithTheDefaultBackground) {
    using P = ExtensionSharedPreferencesManager;
    // Nothing has been stored yet, so the getter answers with the default.
    EXPECT_EQ(P::sharedPreferenceLastBackground(), kExtensionDefaultBackground);
    P::setSharedPreferenceLastBackground(std::string(""));
    EXPECT_EQ(P::sharedPreferenceLastBackground(), kExtensionDefaultBackground);
    P::setSharedPreferenceLastBackground(std::string("Home.jpg"));
    EXPECT_EQ(P::sharedPreferenceLastBackground(), "Home.jpg");
    P::setSharedPreferenceDeviceID(std::string("DEV-1"));
    EXPECT_EQ(P::sharedPreferenceDeviceID(), "DEV-1");
    EXPECT_EQ(P::sharedPreferencePasswordType(), kPasswordType);
    // Setting nullopt takes away the value that SetUp stored; unlike the background, the password
    // type has no default to fall back on.
    P::setSharedPreferencePasswordType(std::nullopt);
    EXPECT_FALSE(P::sharedPreferencePasswordType());
    // Written to disk at once: a fresh read of the suite sees them.
    platform::NSUserDefaults::resetSharedInstances();
    EXPECT_EQ(P::sharedPreferenceDeviceID(), "DEV-1");
}

}  // namespace kestrin::test

namespace kestrin::test {

// The stores' files as if last changed an hour ago, so that their times can
// tell a later change apart (aging them is itself a change of their times).
class ExtensionSharedFileStampTest : public ExtensionSharedGroupManagerTest {
protected:
    // SQLite can keep recent changes in a "-wal" or "-journal" file beside the database, so their
    // times are set back as well.
    static void ageStoreFiles() {
        for (const auto& store : ContextManagement::sharedInstance()->userAvailableFileContext()) {
            for (const char* suffix : {"", "-wal", "-journal"}) {
                std::filesystem::path file = store->dataBasePath().string() + suffix;
                std::error_code ignored;
                // The companion files come and go with SQLite's work, so a missing one is skipped
                // and not treated as an error.
                if (std::filesystem::exists(file))
                    std::filesystem::last_write_time(
                        file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1), ignored);
            }
        }
    }
    // Ages the files first and exports second: the stamp recorded by the export then rests on
    // times old enough for a later change to stand out.
    static void exportAged() {
        ageStoreFiles();
        ASSERT_TRUE(ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension());
    }
};

TEST_F(ExtensionSharedFileStampTest, NoChangeLeavesTheFileUntouchedAndEveryChangeRewritesIt) {
    auto path = ExtensionSharedGroupManager::dataURLInSharedContext();
    login("Mail", "alice");
    exportAged();
    ASSERT_TRUE(std::filesystem::exists(path));
    // Taken right after the first export; the same inode and time after the second one prove that
    // nothing was written, which equal bytes could not.
    auto written = identityOf(path);
    ASSERT_TRUE(ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension());
    EXPECT_EQ(identityOf(path), written) << "nothing changed: the file is not written again";

    const std::string other = "Other";
    // A category of its own lets the rows below protect it without touching the login in the first
    // category.
    auto otherCategory = addCategory(*local(), other, 2.0);
    save(*local());
    auto otherLogin = ItemInterationController::createNewItemInterationControllerIntoCatIC(categoryIC(other),
                                                                                           templateIC());
    ASSERT_TRUE(otherLogin);
    ASSERT_TRUE(otherLogin->setTitle("Shop"));
    otherLogin->setValueForFieldName(std::string("carol"), "Username");
    ASSERT_TRUE(otherLogin->commitChangesWithChangeNotification(false));
    // Brings the file up to date with the second login, so that each row starts from a file
    // matching the vault.
    exportAged();

    struct Case {
        const char* change;
        std::function<void()> apply;
        bool shopListed;  // whether the login in the other category is in the file afterwards
    };
    // The rows run in this order on one vault and build on each other: the category is protected
    // and then opened again, and the shop login is deleted last because the earlier rows still
    // need it.
    const std::vector<Case> cases = {
        {"a login added", [this] { login("Bank", "bob"); }, true},
        {"a login's user name edited",
         [&] {
             otherLogin->setValueForFieldName(std::string("dave"), "Username");
             ASSERT_TRUE(otherLogin->commitChangesWithChangeNotification(false));
         },
         true},
        {"the passcode changed (new key file)", [this] { saveKeyFileFor("2468"); }, true},
        {"the category protected",
         [&] {
             // Protecting a category takes its logins out of the shared file, although the items
             // themselves have not changed.
             otherCategory->setIS_MASTER_CODE_PROTECTED(true);
             save(*local());
         },
         false},
        {"the category unprotected",
         [&] {
             otherCategory->setIS_MASTER_CODE_PROTECTED(false);
             save(*local());
         },
         true},
        {"the shared file removed by someone else", [&] { std::filesystem::remove(path); }, true},
        {"a login deleted", [&] {
             // The deletion reaches the store only with the commit that follows.
             ASSERT_TRUE(otherLogin->deleteItem());
             ASSERT_TRUE(otherLogin->commitChangesWithChangeNotification(false));
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        auto before = identityOf(path);
        c.apply();
        // The change has just touched the files, so they are aged again; without that there would
        // be no stamp for the second export below to rely on.
        exportAged();
        // A missing file would differ too, which is why the file is read and its items are checked
        // next.
        EXPECT_NE(identityOf(path), before) << "the file is written again";
        auto root = platform::PropertyList::readFile(path);
        ASSERT_TRUE(root && root->dictionary());
        const auto* items = (*root)[ExtensionSharedGroupManager::kItemsEntry].dictionary();
        ASSERT_TRUE(items);
        // The identifier is still taken from the item object after its deletion, and the count
        // must then be 0.
        EXPECT_EQ(items->count(*otherLogin->itemID()), c.shopListed ? 1u : 0u);
        // And a second end of the app with no change leaves it alone.
        auto written = identityOf(path);
        ASSERT_TRUE(ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension());
        EXPECT_EQ(identityOf(path), written);
    }
}

TEST_F(ExtensionSharedFileStampTest, UnsavedChangesOrRecentlyChangedStoresAreAlwaysWritten) {
    auto path = ExtensionSharedGroupManager::dataURLInSharedContext();
    login("Mail", "alice");
    exportAged();
    // A store changed just now: its times cannot tell a later change apart.
    login("Bank", "bob");
    ASSERT_TRUE(ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension());
    // The export wrote the file, but no stamp can be given while a store's times are this recent.
    EXPECT_FALSE(ExtensionSharedFileStamp::current(path));
    auto before = identityOf(path);
    ASSERT_TRUE(ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension());
    // Nothing changed between the two exports, yet the file is written again: without a stamp the
    // export cannot tell, so it writes to be on the safe side.
    EXPECT_NE(identityOf(path), before);
    // Unsaved changes in a store: no stamp at all.
    ageStoreFiles();
    addCategory(*local(), "Pending", 3.0);
    EXPECT_FALSE(ExtensionSharedFileStamp::current(path));
    // Leaves the store without pending changes before the fixture is taken down.
    save(*local());
}

}  // namespace kestrin::test
