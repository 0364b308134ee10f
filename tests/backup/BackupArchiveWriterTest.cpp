/*
 * Runs whole backups through the fixture's `backup` helper and examines the archive from outside,
 * by unpacking it with the command-line unzip tool and comparing entry names, bytes and decrypted
 * keys. Passing a password yields a user backup ending in .vqbx; passing none yields an automatic
 * one ending in .vqbd. Further tests cover refusals: no keys, a vault at the size limit, an
 * unreadable entry and a second start while one is running. On success the completion text is the
 * archive's path, which the tests unpack or inspect next. Archives, key files and the staging
 * folder live on disk, so the order of file changes and backups within a test matters.
 */
#include "backup/BackupArchiveWriter.h"
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSUserDefaults.h"
#include "settings/SettingsKeys.h"
#include "store/ErrorManagement.h"
#include "store/Vault.h"
#include "tests/backup/BackupFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class BackupArchiveWriterTest : public BackupTest {
protected:
    // The archive unpacked by the standard tool with the archive password.
    fs::path unpackWithUnzip(const fs::path& archive) {
        // The folder name is fixed, so a second call in the same test would meet the files of the
        // first. Clearing it keeps the listing to one archive and stops unzip from asking about
        // overwriting.
        const fs::path folder = root() / "by-unzip";
        fs::remove_all(folder);
        // EXPECT rather than ASSERT, because an ASSERT can only return from a void function. A
        // failed unzip is therefore recorded and the caller goes on with whatever was unpacked.
        EXPECT_TRUE(runCommand("unzip -qq -P " + CryptoSettings::archivePassword() + " " + shellQuoted(archive) + " -d " +
                               shellQuoted(folder)));
        return folder;
    }
    static std::string lastBackupName() {
        // A name that was never stored reads as the empty text, so callers can compare without
        // testing for absence.
        return platform::NSUserDefaults::standardUserDefaults()->stringForKey(kLastBackupNameKey)
            .value_or("");
    }
};

TEST_F(BackupArchiveWriterTest, AUserBackupHoldsBothStoresAndKeysUnderTheBackupKey) {
    const auto outcome = backup(kBackupPassword);
    ASSERT_TRUE(outcome.ok);
    const fs::path archive = *outcome.text;
    EXPECT_EQ(archive.extension(), ".vqbx");
    // The count covers both stores: two items in A and one in B from the default store, plus one
    // in C from the second, which makes 4.
    EXPECT_NE(archive.filename().string().find("_(4_items).vqbx"), std::string::npos) << archive;
    EXPECT_EQ(lastBackupName(), archive.filename().string());
    ASSERT_FALSE(outcome.progress.empty());
    EXPECT_DOUBLE_EQ(outcome.progress.back(), 1.0);
    // The staging folder is gone; the archive stays.
    EXPECT_FALSE(fs::exists(archive.parent_path() / ImportExportUtil::kStagingFolder));

    const fs::path unpacked = unpackWithUnzip(archive);
    EXPECT_EQ(entriesOf(unpacked), (std::vector<std::string>{"RootUserDocument", "contextKeys", "keys.plist"}));
    // Categories of both stores land side by side in one folder: A and B come from the default
    // store, C from the second. `entriesOf` sorts, so the expected list must be in sorted order.
    EXPECT_EQ(entriesOf(unpacked / "RootUserDocument"),
              (std::vector<std::string>{std::string("c_") + kCatA, std::string("c_") + kCatB,
                                        std::string("c_") + kCatC}));
    // The tree is the stores' trees byte for byte.
    EXPECT_EQ(treeOf(unpacked / "RootUserDocument" / (std::string("c_") + kCatA)),
              treeOf(local()->contextRootDirectoryPath() / (std::string("c_") + kCatA)));
    // One record comes from each store. The comparison is in sorted order, so it also relies on
    // this device's ID sorting before "OTHER-DEVICE".
    EXPECT_EQ(entriesOf(unpacked / "contextKeys"),
              (std::vector<std::string>{CryptoHelper::getDeviceID() + ".plist", std::string(kOtherDevice) + ".plist"}));

    // "keys.plist" opens with the backup key, and only with it.
    const auto plist = platform::PropertyList::readFile(unpacked / "keys.plist");
    ASSERT_TRUE(plist && plist->dictionary());
    DataKeyFactory::EncryptedKeyMap sealed;
    for (const auto& [device, value] : *plist->dictionary()) sealed.emplace(device, *value.data());
    // The plist maps a device ID to a sealed key. Decrypting with a key derived from the wrong
    // password must yield an empty map, not an error or a partial result, as the last check of
    // this test shows.
    const auto keys =
        DataKeyFactory::decryptKeys(sealed, ImportExportUtil::backupEncryptionKeyWithPassword(kBackupPassword).span());
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys.at(CryptoHelper::getDeviceID()).toString(), kThisKey);
    EXPECT_TRUE(
        DataKeyFactory::decryptKeys(sealed, ImportExportUtil::backupEncryptionKeyWithPassword("other").span()).empty());
}

TEST_F(BackupArchiveWriterTest, AnAutomaticBackupCarriesTheKeyFileAndItsHeader) {
    // No password at all, as opposed to an empty one, is what selects the automatic kind.
    const auto outcome = backup(std::nullopt);
    ASSERT_TRUE(outcome.ok);
    const fs::path archive = *outcome.text;
    EXPECT_EQ(archive.extension(), ".vqbd");
    const fs::path unpacked = unpackWithUnzip(archive);
    // Sorting is by byte value, so the capital R comes before the lower-case names.
    EXPECT_EQ(entriesOf(unpacked),
              (std::vector<std::string>{"RootUserDocument", "bs", "contextKeys", "keys.plist"}));
    const auto header = platform::PropertyList::readFile(unpacked / "bs");
    ASSERT_TRUE(header && header->dictionary());
    // The header stores its values as data rather than strings. A value of another type turns into
    // a readable marker, so the comparison fails with a clear message instead of dereferencing
    // null.
    auto text = [&](const char* key) {
        const auto* data = header->dictionary()->at(key).data();
        return data ? std::string(data->begin(), data->end()) : std::string("(not data)");
    };
    EXPECT_EQ(text("bs"), CryptoHelper::getDeviceID());
    EXPECT_EQ(text("t"), kPasswordType);
    EXPECT_EQ(text("n"), platform::DeviceProfile::current().name);
    EXPECT_EQ(text("d").size(), 19u);
    // "keys.plist" is the key file as stored.
    EXPECT_EQ(*platform::PropertyList::readFile(unpacked / "keys.plist"),
              *platform::PropertyList::readFile(EncFileManagement::fileAppKeys()));
}

// Both kinds of archive are owner-only from their creation, whatever the
// umask lets files be.
TEST_F(BackupArchiveWriterTest, TheArchiveIsOwnerOnly) {
    // With a mask of 022 a file created with mode 0666 ends up as 0644, readable by everyone, so
    // seeing 0600 below proves that the writer restricts the file itself. The mask belongs to the
    // whole process, and the destructor puts it back even when an ASSERT leaves the test early.
    struct Umask {
        mode_t previous = ::umask(022);
        ~Umask() { ::umask(previous); }
    } restoreUmask;
    for (const std::optional<std::string>& password : {std::optional<std::string>(kBackupPassword),
                                                       std::optional<std::string>()}) {
        const auto outcome = backup(password);
        ASSERT_TRUE(outcome.ok);
        EXPECT_EQ(fs::status(*outcome.text).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << *outcome.text;
    }
}

TEST_F(BackupArchiveWriterTest, NoKeysNoArchive) {
    struct Case {
        std::optional<std::string> password;
        std::string message;
    };
    for (const Case& c : {Case{kBackupPassword, "Keys cannot be exported for backup. Automated: NO"},
                          Case{std::nullopt, "Keys cannot be exported for backup. Automated: YES"}}) {
        // Keys are taken from memory and from disk, so neither source can supply them. In the
        // second round both are already gone; `fs::remove` on a missing file merely returns false.
        Vault::app()->dataKeys()->removeDataKeyFromMemory();
        fs::remove(EncFileManagement::fileAppKeys());
        // Reports pile up across rounds. Without this the second round would count two and fail
        // the size check.
        ErrorManagement::clearRecordedReports();
        // Checked right after the call, without running the main queue, so this failure has to be
        // reported before the function returns.
        bool called = false;
        ImportExportUtil::createCrossPlateformBackupWithUserPassword(
            c.password, {}, nullptr, nullptr, [&](bool ok, std::optional<std::string> text) {
                called = true;
                EXPECT_FALSE(ok);
                EXPECT_FALSE(text);
            });
        EXPECT_TRUE(called) << "the completion runs at once";
        ASSERT_EQ(ErrorManagement::recordedReports().size(), 1u);
        EXPECT_EQ(ErrorManagement::recordedReports().front().message, c.message);
        EXPECT_FALSE(fs::exists(*EncFileManagement::dirBackup() / ImportExportUtil::kStagingFolder));
    }
}

// Excluding A and B empties the default store's share of the archive, yet that store's whole tree
// still counts. One byte below the maximum passes; the maximum itself is refused.
TEST_F(BackupArchiveWriterTest, TheSizeLimitCountsExcludedCategoriesToo) {
    const fs::path measured = local()->contextRootDirectoryPath();
    struct Case {
        int64_t size;
        bool ok;
    };
    for (const Case& c : {Case{ImportExportUtil::kMaximumBackupBytes - 1, true},
                          Case{ImportExportUtil::kMaximumBackupBytes, false}}) {
        // Folders other than the default store's report 0, so the total is exactly `c.size`. The
        // lambda refers to locals of this test, so it must not outlive them in use; the fixture's
        // TearDown clears it.
        BackupArchiveWriter::setSizeMeasurer([&](const fs::path& folder) { return folder == measured ? c.size : 0; });
        const auto outcome = backup(kBackupPassword, {kCatA, kCatB});
        EXPECT_EQ(outcome.ok, c.ok) << c.size;
        if (!c.ok) {
            EXPECT_EQ(outcome.text, ImportExportUtil::kTooLargeMessage);
            // A refused backup leaves neither an archive nor a staging folder behind.
            EXPECT_TRUE(entriesOf(*EncFileManagement::dirBackup()).empty());
        }
    }
}

TEST_F(BackupArchiveWriterTest, ExclusionsIgnoreCaseInTheCopyAndTheCount) {
    std::string lower = kCatA;
    // Going through unsigned char matters because `std::tolower` is undefined for negative values.
    // Here the A's become a's, and the digits and dashes stay as they are.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    const auto outcome = backup(kBackupPassword, {lower});
    ASSERT_TRUE(outcome.ok);
    // Leaving out A removes its two items from the total of 4, so the name must say 2. Copy and
    // count have to match the ID in the same way, or the name would contradict the contents.
    EXPECT_NE(outcome.text->find("_(2_items).vqbx"), std::string::npos) << *outcome.text;
    const fs::path unpacked = unpackWithUnzip(*outcome.text);
    EXPECT_EQ(entriesOf(unpacked / "RootUserDocument"),
              (std::vector<std::string>{std::string("c_") + kCatB, std::string("c_") + kCatC}));
}

TEST_F(BackupArchiveWriterTest, TheFirstStoreWinsAFolderNameAndAFailedPlacementFailsTheBackup) {
    // The second store holds a folder of the same name as the first's.
    writeFile(second->contextRootDirectoryPath() / (std::string("c_") + kCatA) / "stray", "from the second store");
    const auto outcome = backup(kBackupPassword);
    ASSERT_TRUE(outcome.ok);
    const fs::path unpacked = unpackWithUnzip(*outcome.text);
    EXPECT_FALSE(fs::exists(unpacked / "RootUserDocument" / (std::string("c_") + kCatA) / "stray"));

    // An entry that cannot be read fails the whole backup and leaves no archive.
    const fs::path locked = local()->contextRootDirectoryPath() / "c_LOCKED";
    writeFile(locked / "inner" / "file", "x");
    fs::permissions(locked / "inner", fs::perms::none);
    // Modes do not bind root, so under root the backup succeeds and the failure checks are
    // skipped.
    const bool unreadable = ::access((locked / "inner").c_str(), R_OK) != 0;  // root reads everything
    const auto failed = backup(kBackupPassword);
    // Access is given back before any check can end the test, so that the cleanup can enter and
    // delete the folder.
    fs::permissions(locked / "inner", fs::perms::owner_all);
    if (unreadable) {
        EXPECT_FALSE(failed.ok);
        ASSERT_TRUE(failed.text);
        EXPECT_FALSE(fs::exists(*failed.text));
        // The stored name still points at the earlier archive: a failed backup must not replace
        // it.
        EXPECT_EQ(lastBackupName(), fs::path(*outcome.text).filename().string());
    }
    EXPECT_FALSE(fs::exists(*EncFileManagement::dirBackup() / ImportExportUtil::kStagingFolder));
}

TEST_F(BackupArchiveWriterTest, OneBackupAtATime) {
    // Results are kept in order of completion, not of start. The refusal arrives during the second
    // call, while the first backup still waits for the main queue, so index 0 belongs to the
    // second call.
    std::vector<std::pair<bool, std::optional<std::string>>> results;
    for (int i = 0; i < 2; ++i)
        ImportExportUtil::createCrossPlateformBackupWithUserPassword(
            kBackupPassword, {}, nullptr, nullptr,
            [&](bool ok, std::optional<std::string> text) { results.emplace_back(ok, std::move(text)); });
    ASSERT_TRUE(settleUntil([&] { return results.size() == 2; }));
    // The second start is refused at once; the first writes its archive.
    EXPECT_EQ(results[0], (std::pair<bool, std::optional<std::string>>{false, std::nullopt}));
    EXPECT_TRUE(results[1].first);
    EXPECT_FALSE(BackupArchiveWriter::isRunning());
    // Once it is done, the next one runs.
    EXPECT_TRUE(backup(kBackupPassword).ok);
}

}  // namespace
}  // namespace kestrin::test
