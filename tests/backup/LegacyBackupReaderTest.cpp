/*
 * Runs restores of the two older archive layouts and checks the import folder, the reopened import
 * store and the app's key file afterwards. A test usually sets the key file or notes its bytes,
 * builds an archive with the fixture, restores it and compares. The key file is the state to
 * watch: a successful restore adds the backup's unknown devices to it, while a refused or
 * cancelled one must leave it byte for byte as it was. The last test uses raw archives whose entry
 * names point outside the restore folder.
 */
#include "backup/LegacyBackupReader.h"

#include <gtest/gtest.h>

#include "backup/BackupKeyMerge.h"
#include "platform/coredata/SQLiteConnection.h"
#include "store/ContextObject.h"
#include "store/Vault.h"
#include "tests/backup/LegacyBackupFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class LegacyBackupReaderTest : public LegacyBackupTest {};

// Runs the same backup twice, with the database at the top of the folder and in the iCloud
// subfolder. Both must end in the same layout, with 2 categories and 3 items.
TEST_F(LegacyBackupReaderTest, AUniversalBackupRestoresItsStoreAndMergesItsKeys) {
    for (const bool fromICloud : {false, true}) {
        SCOPED_TRACE(fromICloud ? "iCloud store" : "local store");
        // Resets the key file in each pass; otherwise LEGACY-DEVICE from the first pass would
        // still be there and the second pass would prove nothing about its own merge.
        writeKeyFile({{CryptoHelper::getDeviceID(), kThisKey}});
        const auto outcome = restoreLegacy(universalBackup(fromICloud), kLegacyPassword);
        ASSERT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.progress, (std::vector<double>{0.1, 0.8, 1.0}));
        EXPECT_EQ(fs::path(*outcome.text).filename(), ImportExportUtil::kFileStructureFolder);
        // The database sits at the top of the store folder, and the store opens on it.
        EXPECT_TRUE(fs::exists(importFolder() / ContextObject::kDataBaseFileName));
        // This matters in the iCloud pass, where the database has to move up and not be left in
        // the subfolder as well.
        EXPECT_FALSE(fs::exists(importFolder() / LegacyBackupReader::kICloudDatabaseFolder / ContextObject::kDataBaseFileName));
        ASSERT_TRUE(restoredStore());
        EXPECT_EQ(categoriesIn(*restoredStore()), 2u);
        EXPECT_EQ(itemsIn(*restoredStore()), 3u);
        // The backup's third device joined; this device kept its key.
        auto keys = keyFileKeys();
        EXPECT_EQ(keys["LEGACY-DEVICE"], legacyKeys()["LEGACY-DEVICE"]);
        EXPECT_EQ(keys[CryptoHelper::getDeviceID()], kThisKey);
        // The restore goes to the import store, so the local store still has its own two
        // categories.
        EXPECT_EQ(categoriesIn(*local()), 2u);
    }
}

// The same password has to open all three forms, although the file does not say which one it is
// in. Each pass writes the next form to the same path.
TEST_F(LegacyBackupReaderTest, TheOlderKeyFileOpensInEachOfItsThreeForms) {
    const fs::path source = root() / "older-keys";
    for (const auto form : {KeyForm::OlderTextKey, KeyForm::CurrentBytes, KeyForm::BuiltInLegacyKey}) {
        SCOPED_TRACE(static_cast<int>(form));
        writeKeyFile({{CryptoHelper::getDeviceID(), kThisKey}});
        writeOlderKeyFile(source, form);
        ASSERT_TRUE(ImportExportUtil::restoreKeysWithUserPassword(kLegacyPassword, source, local()));
        // The key file was reset to this device alone, so a count of 1 shows that the key came
        // from this form.
        EXPECT_EQ(keyFileKeys().count("LEGACY-DEVICE"), 1u);
    }
    // A password that opens no form changes nothing.
    writeKeyFile({{CryptoHelper::getDeviceID(), kThisKey}});
    writeOlderKeyFile(source, KeyForm::OlderTextKey);
    const std::string before = readFile(EncFileManagement::fileAppKeys());
    EXPECT_FALSE(ImportExportUtil::restoreKeysWithUserPassword("another password", source, local()));
    EXPECT_EQ(readFile(EncFileManagement::fileAppKeys()), before);
    // Locked: NO at once.
    const auto masterKey = *Vault::app()->masterKeys()->masterKey();
    Vault::app()->masterKeys()->unloadMasterKeyFromMemory();
    EXPECT_FALSE(ImportExportUtil::restoreKeysWithUserPassword(kLegacyPassword, source, local()));
    Vault::app()->masterKeys()->setMasterKey(masterKey);
    EXPECT_EQ(readFile(EncFileManagement::fileAppKeys()), before);
}

TEST_F(LegacyBackupReaderTest, ADatabaseBackupUnflattensItsFilesAndReportsEachTask) {
    writeKeyFile({{CryptoHelper::getDeviceID(), kThisKey}});
    // A flattened name is split at its one separator into folder and file, so "Folder~note.txt"
    // becomes Folder/note.txt. The other names are refused: two separators, a dot dot part on
    // either side, an empty folder part, or no separator. A refused name does not fail the
    // restore.
    const auto outcome = restoreLegacy(databaseBackup({{"contextKeys~LEGACY-DEVICE.plist", "record"},
                                                       {"Folder~note.txt", "note"},
                                                       {"a~b~c", "two separators"},
                                                       {"..~escaped", "dot dot folder"},
                                                       {"Folder~..", "dot dot file"},
                                                       {"~nameless", "empty folder part"},
                                                       {"plain", "no separator"}}),
                                       kLegacyPassword);
    ASSERT_TRUE(outcome.ok);
    // Unlike a universal backup, which answers with the path of its structure folder, this kind
    // succeeds without a text.
    EXPECT_FALSE(outcome.text.has_value());
    // The start and five tasks, each adding a fifth.
    EXPECT_EQ(outcome.progress, (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1.0}));
    EXPECT_EQ(readFile(importFolder() / "contextKeys" / "LEGACY-DEVICE.plist"), "record");
    EXPECT_EQ(readFile(importFolder() / "Folder" / "note.txt"), "note");
    // The refused names went away with the unpacked folder, nowhere else.
    EXPECT_FALSE(fs::exists(importFolder() / LegacyBackupReader::kUnzippedFolder));
    // Where "..~escaped" would have landed had its first part been used as a folder.
    EXPECT_FALSE(fs::exists(importFolder().parent_path() / "escaped"));
    EXPECT_FALSE(fs::exists(importFolder() / "a"));
    EXPECT_EQ(entriesOf(importFolder() / "Folder"), (std::vector<std::string>{"note.txt"}));
    ASSERT_TRUE(restoredStore());
    EXPECT_EQ(categoriesIn(*restoredStore()), 2u);
    EXPECT_EQ(keyFileKeys().count("LEGACY-DEVICE"), 1u);
}

TEST_F(LegacyBackupReaderTest, ACancelledDatabaseBackupStopsBeforeItsFirstTaskAndKeepsTheUnpackedFolder) {
    const std::string before = readFile(EncFileManagement::fileAppKeys());
    // The callback asks to cancel from the first time it is called, so the progress stops at the
    // initial 0 and the keys are never merged.
    const auto outcome = restoreLegacy(databaseBackup({}), kLegacyPassword, [] { return true; });
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.text.has_value());
    EXPECT_EQ(outcome.progress, (std::vector<double>{0}));
    // The keys entry inside shows that the archive had been unpacked before the cancel took
    // effect.
    EXPECT_TRUE(fs::exists(importFolder() / LegacyBackupReader::kUnzippedFolder / "keys"));
    EXPECT_EQ(readFile(EncFileManagement::fileAppKeys()), before);
}

// Two stages can refuse here: a wrong password stops the restore at the archive, while a bad
// database is found in an archive that opens with the right one.
TEST_F(LegacyBackupReaderTest, AWrongPasswordOrAHostileDatabaseIsRefused) {
    const std::string before = readFile(EncFileManagement::fileAppKeys());
    EXPECT_FALSE(restoreLegacy(universalBackup(false), "wrong").ok);
    EXPECT_FALSE(restoreLegacy(databaseBackup({}), "wrong").ok);
    EXPECT_EQ(readFile(EncFileManagement::fileAppKeys()), before);

    // Databases that are no store's: not SQLite, and one with a trigger.
    const fs::path hostile = root() / "hostile.sqlite";
    {
        // The inner block ends the connection's lifetime before the file is read back as bytes
        // below.
        platform::Error error;
        auto connection = platform::SQLiteConnection::open(hostile, false, &error);
        ASSERT_TRUE(connection) << error.localizedDescription();
        ASSERT_TRUE(connection->execute("CREATE TABLE CATEGORY(Z_PK INTEGER PRIMARY KEY); CREATE TABLE ITEM(Z_PK "
                                        "INTEGER PRIMARY KEY); CREATE TRIGGER t AFTER INSERT ON ITEM BEGIN DELETE "
                                        "FROM CATEGORY; END;",
                                        0, "hostile", &error));
    }
    // The second database is valid SQLite and has tables with the names CATEGORY and ITEM, so it
    // is the trigger that sets it apart, not a broken file.
    for (const std::string& database : {std::string("not a database at all"), readTextFile(hostile)}) {
        const auto outcome = restoreLegacy(databaseBackup({}, database), kLegacyPassword);
        EXPECT_FALSE(outcome.ok);
        // The import store is open again, on a new empty database.
        ASSERT_TRUE(restoredStore());
        // A count of 0 shows that nothing of the refused database was kept.
        EXPECT_EQ(categoriesIn(*restoredStore()), 0u);
    }
}

// Tries both extensions with two kinds of entry name, one climbing with dot dot parts and one
// absolute. The restore must fail as a whole, and the target file must not appear.
TEST_F(LegacyBackupReaderTest, HostileLegacyArchivesWriteNothingOutsideTheRestoreFolder) {
    const fs::path outside = root() / "evil.txt";
    for (const char* kind : {"vqbu", "vqbk"}) {
        const fs::path archive = root() / (std::string("slip.") + kind);
        // The harmless keys entry comes first, so the bad name is met in an archive that otherwise
        // starts normally.
        ASSERT_TRUE(writeEncryptedRawZip(archive, {{"keys", "k"}, {"../../../../evil.txt", "escaped"}},
                                         kLegacyPassword, false));
        EXPECT_FALSE(restoreLegacy(archive, kLegacyPassword).ok) << kind;
        const fs::path absolute = root() / (std::string("absolute.") + kind);
        ASSERT_TRUE(writeEncryptedRawZip(absolute, {{outside.string(), "escaped"}}, kLegacyPassword, false));
        EXPECT_FALSE(restoreLegacy(absolute, kLegacyPassword).ok) << kind;
        EXPECT_FALSE(fs::exists(outside)) << kind;
    }
}

}  // namespace
}  // namespace kestrin::test
