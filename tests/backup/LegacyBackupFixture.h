/*
 * Makes backups in the older layouts and restores them, for the tests that derive from the
 * fixture. A builder fills an emptied staging folder, has writeOlderKeyFile add the key file,
 * packs the folder with zipFolder and returns the archive's path. That path goes to restoreLegacy,
 * after which importFolder and restoredStore give access to what arrived, as files and as an open
 * store. The builders run the zip command, so it must be installed where the tests run.
 */
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "backup/LegacyBackupReader.h"
#include "crypto/DataKeyManagement.h"
#include "store/ContextObject.h"
#include "store/Vault.h"
#include "tests/backup/BackupFixture.h"

namespace kestrin::test {

// Backups of earlier versions, made here from their layouts: the local
// store's folder (or its database with its files flattened), and "keys", the
// key file in its older form under the text digest of the backup password.
class LegacyBackupTest : public BackupTest {
protected:
    // Encrypts the archive and, as a SHA-256 digest, also the key file in two of its three forms.
    static constexpr const char* kLegacyPassword = "old backup password";

    // The first two forms use the digest of the password, once as text and once as bytes with the
    // current writer. The third uses a fixed key, so the password passed in plays no part in it.
    enum class KeyForm { OlderTextKey, CurrentBytes, BuiltInLegacyKey };

    // The keys of the vault that wrote the backup: this device's and a third one.
    static std::map<std::string, std::string> legacyKeys() {
        // LEGACY-DEVICE is the entry that tests look for after a merge. This device has the same
        // key here as in the key files the tests write, so a merge brings no conflict for it.
        return {{CryptoHelper::getDeviceID(), kThisKey}, {"LEGACY-DEVICE", "legacylegacylegacylegacylegacy00"}};
    }

    static void writeOlderKeyFile(const std::filesystem::path& path, KeyForm form,
                                  const std::string& password = kLegacyPassword) {
        DataKeyFactory::KeyMap keys;
        for (const auto& [device, key] : legacyKeys()) keys.emplace(device, SecureBytes::fromString(key));
        const std::string digest = Vault::app()->cipher()->sha256(password);
        platform::Error error;
        bool saved = false;
        switch (form) {
            case KeyForm::OlderTextKey:
                saved = DataKeyManagement().DEPRECATED_saveDataKeys(keys, digest, path, &error);
                break;
            case KeyForm::CurrentBytes:
                saved = Vault::app()->dataKeys()->saveDataKeys(
                    keys, SecureBytes::fromString(digest).span(), path, &error);
                break;
            case KeyForm::BuiltInLegacyKey:
                saved =
                    DataKeyManagement().DEPRECATED_saveDataKeys(keys, CryptoSettings::legacyBackupKey(), path, &error);
                break;
        }
        ASSERT_TRUE(saved) << error.localizedDescription();
    }

    static void zipFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
                          const std::string& password) {
        // Changing into the folder first makes the entry names relative to it, such as "./keys".
        // It also means that a relative archive path would be resolved inside the folder, so
        // callers pass one under root().
        ASSERT_TRUE(runCommand("cd " + shellQuoted(folder) + " && zip -qr -P " + shellQuoted(password) + " " +
                               shellQuoted(archive) + " ."));
    }

    // A universal backup of the local store; its database under
    // "icloudDB.nosync" for a store that lived in iCloud.
    std::filesystem::path universalBackup(bool fromICloud, KeyForm form = KeyForm::OlderTextKey) {
        const std::filesystem::path staging = root() / "vqbu-staging";
        std::filesystem::remove_all(staging);
        const std::filesystem::path structure = staging / ImportExportUtil::kFileStructureFolder;
        // Creates the staging folder alone, because the recursive copy makes the structure folder
        // itself.
        std::filesystem::create_directories(staging);
        std::filesystem::copy(local()->directoryPath(), structure, std::filesystem::copy_options::recursive);
        if (fromICloud) {
            // The database is moved, not copied, so the top of the structure folder has none and a
            // restore has to find it in the subfolder.
            std::filesystem::create_directories(structure / LegacyBackupReader::kICloudDatabaseFolder);
            std::filesystem::rename(structure / ContextObject::kDataBaseFileName,
                                    structure / LegacyBackupReader::kICloudDatabaseFolder /
                                        ContextObject::kDataBaseFileName);
        }
        writeOlderKeyFile(staging / "keys", form);
        const std::filesystem::path archive = root() / (fromICloud ? "icloud.vqbu" : "local.vqbu");
        // zip adds to an archive that already exists, so entries of an earlier call would
        // otherwise stay in this one.
        std::filesystem::remove(archive);
        zipFolder(staging, archive, kLegacyPassword);
        return archive;
    }

    // A database backup of the local store, with flattened files `extra`
    // (name -> content) beside the database and "keys".
    std::filesystem::path databaseBackup(const std::map<std::string, std::string>& extra,
                                         const std::string& database = {}) {
        const std::filesystem::path staging = root() / "vqbk-staging";
        std::filesystem::remove_all(staging);
        std::filesystem::create_directories(staging);
        // An empty argument means the real database of the local store; other content is written
        // as it is, which lets a test pass bytes that are no valid database.
        if (database.empty())
            std::filesystem::copy_file(local()->directoryPath() / ContextObject::kDataBaseFileName,
                                       staging / ContextObject::kDataBaseFileName);
        else
            writeTextFile(staging / ContextObject::kDataBaseFileName, database);
        writeOlderKeyFile(staging / "keys", KeyForm::OlderTextKey);
        for (const auto& [name, content] : extra) writeTextFile(staging / name, content);
        const std::filesystem::path archive = root() / "database.vqbk";
        std::filesystem::remove(archive);
        zipFolder(staging, archive, kLegacyPassword);
        return archive;
    }

    static std::filesystem::path importFolder() {
        return *ImportExportUtil::crossPlateformDirRestore() / ContextManagement::kImportBackupContextName;
    }

    // The default cancel callback answers false, so the restore runs through unless a test passes
    // its own.
    static Outcome restoreLegacy(const std::filesystem::path& archive, const std::string& password,
                                 std::function<bool()> cancel = [] { return false; }) {
        return restore(archive, password, nullptr, std::move(cancel));
    }

    static std::shared_ptr<ContextObject> restoredStore() {
        return ContextManagement::sharedInstance()->availableFileContextImportBackup();
    }
};

}  // namespace kestrin::test
