/*
 * Restores archives into the import store and checks what changed and, just as much, what did not.
 * Most tests first write a real backup, then alter the key file, the lock state or the archive,
 * and restore it. The path under test unpacks the archive, opens its keys with the given password
 * or passcode, merges them into the current key file and moves the tree in. Failures are judged by
 * comparing the key file byte for byte before and after. First installations are observed through
 * an installer that records its calls.
 */
#include "backup/BackupRestoreEngine.h"

#include <gtest/gtest.h>

#include "crypto/MainPasswordRecovery.h"
#include "store/FirstInstallationInstaller.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassMain.h"
#include "store/Vault.h"
#include "tests/backup/BackupFixture.h"
#include "tests/support/DeepPropertyList.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Builds the comma-separated form in which a list of candidate passcodes is passed as one
// password. No comma precedes the first part.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? "," : "") + parts[i];
    return text;
}

// Makes distinct candidates, since the first number differs in each: "R0-G0", "R1-G1", up to
// "R57-G3" at index 57, as 57 % 9 is 3. None contains a comma, which would split it.
std::vector<std::string> candidates(size_t count) {
    std::vector<std::string> parts;
    for (size_t i = 0; i < count; ++i) parts.push_back("R" + std::to_string(i) + "-G" + std::to_string(i % 9));
    return parts;
}

class BackupRestoreEngineTest : public BackupTest {
protected:
    // Nothing but the restore folder and the stores' own folders was written.
    static void expectNothingOutsideRestore(const fs::path& probe) { EXPECT_FALSE(fs::exists(probe)) << probe; }
    // The header of an automatic backup, read as the restore screens read it
    // (which unpacks the archive into the restore folder).
    static std::optional<platform::Value::Dictionary> readHeader(const fs::path& archive) {
        std::optional<platform::Value::Dictionary> header;
        bool read = false;
        ImportExportUtil::getAutomatedBackupInfoFromPath(archive, [&](bool ok, auto info) {
            // Follows the reported result, so a refused read does not count as finished and shows
            // up as a failed expectation.
            read = ok;
            header = std::move(info);
        });
        EXPECT_TRUE(settleUntil([&] { return read; }));
        return header;
    }
};

TEST_F(BackupRestoreEngineTest, AUserBackupRestoresIntoTheImportStoreWithTheKeysMerged) {
    const auto written = backup(kBackupPassword);
    ASSERT_TRUE(written.ok);
    // The key file has lost the other device since the backup.
    writeKeyFile({{CryptoHelper::getDeviceID(), kThisKey}});

    const auto outcome = restore(*written.text, kBackupPassword);
    ASSERT_TRUE(outcome.ok);
    // A user backup reports an early step at 0.1 that the automatic backups in the later tests do
    // not.
    EXPECT_EQ(outcome.progress, (std::vector<double>{0.1, 0.5, 0.8, 1.0}));
    EXPECT_EQ(fs::path(*outcome.text).filename(), ImportExportUtil::kFileStructureFolder);
    auto imported = ContextManagement::sharedInstance()->availableFileContextImportBackup();
    ASSERT_TRUE(imported);
    // Both source stores end up in the single import store: categories A, B and C with 2, 1 and 1
    // items.
    EXPECT_EQ(categoriesIn(*imported), 3u);
    EXPECT_EQ(itemsIn(*imported), 4u);
    EXPECT_EQ(entriesOf(imported->dataKeyDirectory()),
              (std::vector<std::string>{CryptoHelper::getDeviceID() + ".plist", std::string(kOtherDevice) + ".plist"}));
    EXPECT_EQ(keyFileKeys(), (std::map<std::string, std::string>{{CryptoHelper::getDeviceID(), kThisKey},
                                                                  {kOtherDevice, kOtherKey}}));
    // The user's stores are untouched.
    EXPECT_EQ(categoriesIn(*local()), 2u);
}

TEST_F(BackupRestoreEngineTest, AKnownDeviceKeepsItsKeyAndAWrongPasswordChangesNothing) {
    const auto written = backup(kBackupPassword);
    ASSERT_TRUE(written.ok);
    // This device's key differs from the backup's: it stays as it is.
    writeKeyFile({{CryptoHelper::getDeviceID(), "a-newer-key-of-this-device-000000"}});
    // The raw bytes are compared, which also catches a rewrite that would decrypt to the same
    // keys.
    const auto before = readFile(EncFileManagement::fileAppKeys());

    // Besides a plain mistake this tries an empty password and a text with commas, which resembles
    // a candidate list but has too few parts.
    for (const std::string wrong : {"wrong", "", "a,b,c"}) {
        EXPECT_FALSE(restore(*written.text, wrong).ok) << wrong;
        EXPECT_EQ(readFile(EncFileManagement::fileAppKeys()), before) << wrong;
    }

    // The same archive opens after three failed attempts. The merge then adds only the missing
    // device and keeps the differing key of this one.
    ASSERT_TRUE(restore(*written.text, kBackupPassword).ok);
    EXPECT_EQ(keyFileKeys(), (std::map<std::string, std::string>{
                                 {CryptoHelper::getDeviceID(), "a-newer-key-of-this-device-000000"},
                                 {kOtherDevice, kOtherKey}}));
}

TEST_F(BackupRestoreEngineTest, AnAutomaticBackupOpensWithThePasscodeOfItsDevice) {
    const auto written = backup(std::nullopt);
    ASSERT_TRUE(written.ok);
    const auto header = readHeader(*written.text);
    ASSERT_TRUE(header);
    const auto* device = header->at("bs").data();
    EXPECT_EQ(std::string(device->begin(), device->end()), CryptoHelper::getDeviceID());

    // The fixture's master key comes from `kPasscode`, so a different passcode derives a different
    // key and cannot open the stored key file.
    EXPECT_FALSE(restore(*written.text, "1357").ok);
    const auto outcome = restore(*written.text, kPasscode);
    ASSERT_TRUE(outcome.ok);
    // No unpacking step: the archive was unpacked when its header was read.
    EXPECT_EQ(outcome.progress, (std::vector<double>{0.5, 0.8, 1.0}));
    EXPECT_EQ(categoriesIn(*ContextManagement::sharedInstance()->availableFileContextImportBackup()), 3u);

    // A different file under the same name is unpacked afresh, not taken from the folder.
    fs::remove(*written.text);
    // The archive is gone from its path while its unpacked copy may still lie in the restore
    // folder. The restore must fail anyway: the copy alone does not stand in for the file.
    EXPECT_FALSE(restore(*written.text, kPasscode).ok);
}

TEST_F(BackupRestoreEngineTest, AnAutomaticBackupReplacedAtItsPathByAnotherIsReadAfresh) {
    // The other backup lacks category C; it is kept aside while the first is written.
    const auto other = backup(std::nullopt, {kCatC});
    ASSERT_TRUE(other.ok);
    const fs::path aside = root() / "other-backup";
    fs::rename(*other.text, aside);
    const auto written = backup(std::nullopt);
    ASSERT_TRUE(written.ok);
    ASSERT_TRUE(readHeader(*written.text));

    // Replaced at the same path after its header was read and unpacked.
    fs::rename(aside, *written.text);
    const auto outcome = restore(*written.text, kPasscode);
    ASSERT_TRUE(outcome.ok);
    // The steps are the same as for an unchanged archive, so progress does not reveal the change.
    // The category count does: 2 for the new file, 3 for the old one.
    EXPECT_EQ(outcome.progress, (std::vector<double>{0.5, 0.8, 1.0}));
    EXPECT_EQ(categoriesIn(*ContextManagement::sharedInstance()->availableFileContextImportBackup()), 2u)
        << "the new file's categories, not those of the copy unpacked from the old one";
}

TEST_F(BackupRestoreEngineTest, ATriPinDeviceIsFoundAmongItsCandidatesAndOnlyAmongEightyOne) {
    auto list = candidates(ImportExportUtil::kTriPinCandidateCount);
    // An index well inside the list, so that trying just the first or last candidate would not
    // find it.
    const std::string matching = list[57];
    // Replaces the fixture's master key and rewrites the key file under it, using 100 rounds
    // instead of 10000. The backup below carries that file, so it can be opened with this
    // candidate.
    unlock(masterKeyOf(matching, 100));
    const auto written = backup(std::nullopt);
    ASSERT_TRUE(written.ok);

    // Both altered lists still contain the matching candidate. Their refusal therefore comes from
    // the count being one too low or one too high, not from a missing match.
    auto shorter = list;
    shorter.pop_back();
    auto longer = list;
    longer.push_back("extra");
    EXPECT_FALSE(restore(*written.text, joined(shorter)).ok);
    EXPECT_FALSE(restore(*written.text, joined(longer)).ok);
    ASSERT_TRUE(restore(*written.text, joined(list)).ok);

    // Works on the folder left by the restore just before, so it must follow a successful one. The
    // result names the single candidate that fitted, not the joined list.
    const auto opened = BackupRestoreEngine::openKeys(*ImportExportUtil::crossPlateformDirRestore(), joined(list));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->passcode, matching);
}

TEST_F(BackupRestoreEngineTest, WithTheVaultLockedTheMergeFailsAfterUnpacking) {
    const auto written = backup(kBackupPassword);
    ASSERT_TRUE(written.ok);
    const auto before = readFile(EncFileManagement::fileAppKeys());
    // Locked after the backup, which itself needs the keys. The password still opens the backup's
    // keys, but there is no master key under which a merged key file could be sealed.
    Vault::app()->masterKeys()->unloadMasterKeyFromMemory();
    EXPECT_FALSE(restore(*written.text, kBackupPassword).ok);
    EXPECT_EQ(readFile(EncFileManagement::fileAppKeys()), before);
}

TEST_F(BackupRestoreEngineTest, ARestoreInTheDecoyVaultMergesIntoTheDecoyKeys) {
    const auto written = backup(kBackupPassword);
    ASSERT_TRUE(written.ok);
    const auto mainKeys = readFile(EncFileManagement::fileAppKeys());
    // The store passed as merge target decides which key file receives the keys. The main file
    // must stay identical, and the decoy's own file must exist afterwards.
    auto fake = ContextManagement::sharedInstance()->availableFakeContext();
    ASSERT_TRUE(fake);
    ASSERT_TRUE(restore(*written.text, kBackupPassword, fake).ok);
    EXPECT_EQ(readFile(EncFileManagement::fileAppKeys()), mainKeys);
    EXPECT_TRUE(fs::exists(EncFileManagement::fileAppFakeKeys()));
}

// Records what a first installation is handed.
class RecordingInstaller : public FirstInstallationInstaller {
public:
    // Answering true asks the restore to hand over the backup's password as the passcode of the
    // new vault.
    bool adoptsBackupPasscode() const override { return true; }
    void setPasswordWithTypeQuestion1Answer1Question2Answer2(const std::string& passcode, const std::string& type,
                                                             const std::string& q1, const std::string& a1,
                                                             const std::string& q2, const std::string& a2) override {
        // Recorded before the setup below, so a call is counted even if setting the passcode
        // fails.
        calls.push_back({passcode, type, q1, a1, q2, a2});
        // As the installer does: the passcode of the new vault, then unlocked.
        ASSERT_TRUE(PasswordClass::mainPassword()->setPasswordForTheFirstTime(passcode, type, q1, a1, q2, a2));
        // The merged keys are sealed under the master key in memory. A new device has none until
        // this line sets one from the passcode it was just given.
        Vault::app()->masterKeys()->setMasterKey(
            Vault::app()->cipher()->hmaSH1Salt(CryptoHelper::getDeviceID(), 10000, passcode));
    }
    std::vector<std::vector<std::string>> calls;
};

TEST_F(BackupRestoreEngineTest, AFirstInstallationGetsTheBackupPasswordWithEmptySecurityTexts) {
    const auto written = backup(kBackupPassword);
    ASSERT_TRUE(written.ok);
    // A new device: no key file, locked.
    Vault::app()->masterKeys()->unloadMasterKeyFromMemory();
    // Together with the unloaded master key this imitates a device without a vault, so the keys
    // checked later can have come only from the backup.
    fs::remove(EncFileManagement::fileAppKeys());
    auto installer = std::make_shared<RecordingInstaller>();
    // `restore` asks for the import store itself. The settings made here reach it because that
    // second request returns this same object.
    auto import = importStore();
    import->setIsFirstInstallationImport(true);
    import->setFirstInstallationPasswordType(std::string("LongPasswordController"));
    import->setContextInstallerModel(installer);

    ASSERT_TRUE(restore(*written.text, kBackupPassword).ok);
    ASSERT_EQ(installer->calls.size(), 1u);
    // The order is passcode, type, then question and answer twice, with the four security texts
    // empty.
    EXPECT_EQ(installer->calls[0], (std::vector<std::string>{kBackupPassword, "LongPasswordController", "", "", "", ""}));
    // Both devices' keys arrive, though the file had been deleted; reading them also proves that
    // the file was sealed under the master key the installer set.
    EXPECT_EQ(keyFileKeys().size(), 2u);
    // Recovery has no question to ask, and empty answers recover no passcode:
    // the entries hold the empty text, which opens nothing.
    EXPECT_EQ(MainPasswordRecovery::getFirstQuestion().value_or(""), "");
    const auto recovered = MainPasswordRecovery::getUserPasswordWithQuestion2("", "").value_or("");
    EXPECT_EQ(recovered, "");
    auto main = PasswordClass::mainPassword();
    // The empty recovered text is tried as a passcode and must be refused, while the backup
    // password is accepted.
    EXPECT_FALSE(main->isPasswordGood(recovered, main->passwordType()));
    EXPECT_TRUE(main->isPasswordGood(std::string(kBackupPassword), main->passwordType()));
}

TEST_F(BackupRestoreEngineTest, AFirstInstallationWhoseRestoreFailsGetsNoPasscode) {
    const auto written = backup(kBackupPassword);
    ASSERT_TRUE(written.ok);
    // The same archive without its tree: the keys open, the tree cannot be moved in.
    const fs::path unpacked = root() / "unpacked";
    ASSERT_TRUE(runCommand("unzip -qq -P " + CryptoSettings::archivePassword() + " " + shellQuoted(*written.text) +
                           " -d " + shellQuoted(unpacked)));
    // Takes away the tree but leaves keys.plist, so the failure comes after the keys have been
    // opened with the correct password.
    fs::remove_all(unpacked / ImportExportUtil::kUserDataEntry);
    const fs::path broken = root() / "broken.vqbx";
    // Changing into the folder first makes the entry names relative to the archive's root, where
    // the restore looks for them.
    ASSERT_TRUE(runCommand("cd " + shellQuoted(unpacked) + " && zip -qr -6 -P " + CryptoSettings::archivePassword() + " " +
                           shellQuoted(broken) + " ."));
    // A new device: no key file, locked.
    Vault::app()->masterKeys()->unloadMasterKeyFromMemory();
    fs::remove(EncFileManagement::fileAppKeys());
    auto installer = std::make_shared<RecordingInstaller>();
    auto import = importStore();
    import->setIsFirstInstallationImport(true);
    import->setFirstInstallationPasswordType(std::string("LongPasswordController"));
    import->setContextInstallerModel(installer);

    // The password handed in is right, so a passcode set too early, before the tree was in place,
    // would be caught by the checks below.
    EXPECT_FALSE(restore(broken, kBackupPassword).ok);
    EXPECT_TRUE(installer->calls.empty()) << "no passcode for a vault that did not arrive";
    EXPECT_FALSE(fs::exists(EncFileManagement::fileAppKeys()));
    // Had a passcode been set, the device would look installed while holding no data.
    EXPECT_FALSE(PasswordClass::mainPassword()->isPasswordAlreadySetup());
}

TEST_F(BackupRestoreEngineTest, ArchivesOfTheStandardToolAndOfPeersRestore) {
    const auto written = backup(kBackupPassword);
    ASSERT_TRUE(written.ok);
    const fs::path unpacked = root() / "unpacked";
    ASSERT_TRUE(runCommand("unzip -qq -P " + CryptoSettings::archivePassword() + " " + shellQuoted(*written.text) +
                           " -d " + shellQuoted(unpacked)));
    // The standard tool's archive of the same files.
    const fs::path theirs = root() / "theirs.vqbx";
    // The zip tool's own encryption and compression are used here, which shows that reading does
    // not depend on details of this program's writer.
    ASSERT_TRUE(runCommand("cd " + shellQuoted(unpacked) + " && zip -qr -6 -P " + CryptoSettings::archivePassword() + " " +
                           shellQuoted(theirs) + " ."));
    ASSERT_TRUE(restore(theirs, kBackupPassword).ok);
    EXPECT_EQ(itemsIn(*ContextManagement::sharedInstance()->availableFileContextImportBackup()), 4u);

    // A peer that leaves the check bytes zero.
    std::vector<RawZipEntry> entries;
    // Only regular files become entries, so this archive has no entries for directories. The
    // restore must create parent folders from the file names.
    for (const auto& entry : fs::recursive_directory_iterator(unpacked))
        if (entry.is_regular_file())
            entries.push_back({entry.path().lexically_relative(unpacked).generic_string(), readTextFile(entry.path())});
    const fs::path peer = root() / "peer.vqbx";
    // The last argument selects zero check bytes. A reader that rejected the password on those
    // bytes alone would refuse this archive.
    ASSERT_TRUE(writeEncryptedRawZip(peer, entries, CryptoSettings::archivePassword(), true));
    ASSERT_TRUE(restore(peer, kBackupPassword).ok);
    EXPECT_EQ(itemsIn(*ContextManagement::sharedInstance()->availableFileContextImportBackup()), 4u);
}

TEST_F(BackupRestoreEngineTest, HostileArchivesAreRefusedWithNothingWrittenOutsideTheRestoreFolder) {
    const std::string password = CryptoSettings::archivePassword();
    // The file that must not appear: the absolute entry names it directly and the link entry
    // points at it.
    const fs::path outside = root() / "evil.txt";
    struct Case {
        std::string label;
        std::vector<RawZipEntry> entries;
        bool plain = false;  // written without encryption (links need the plain writer)
    };
    // The entries are a name and its content; a third value of true makes the entry a link whose
    // content is the target. The oversized case puts 8 x 1024 x 1024 characters into keys.plist,
    // and the nested case uses a plist deep enough to exhaust a recursive parser's stack.
    const std::vector<Case> cases{
        {"zip-slip", {{"keys.plist", "<plist/>"}, {"../../../../evil.txt", "escaped"}}},
        {"absolute", {{outside.string(), "escaped"}}},
        {"link", {{"RootUserDocument", outside.string(), true}}, true},
        {"bomb", {{"keys.plist", std::string(8u << 20, 'k')}}},
        {"keys nested 200,000 levels", {{"keys.plist", deepPropertyList()}, {"bs", deepPropertyList()}}},
    };
    // Nothing of the vault changes: its keys, its categories.
    writeKeyFile({{CryptoHelper::getDeviceID(), "a-newer-key-of-this-device-000000"}});
    // Taken once before the loop, so the cases are measured against one starting state and a
    // change made by any of them would show.
    const auto keysBefore = readFile(EncFileManagement::fileAppKeys());
    const size_t categoriesBefore = categoriesIn(*local());
    for (const auto& c : cases) {
        const fs::path archive = root() / (c.label + ".vqbx");
        // Building the archive is asserted separately, so a case cannot pass merely because its
        // file was never written.
        ASSERT_TRUE(c.plain ? writeRawZip(archive, c.entries) : writeEncryptedRawZip(archive, c.entries, password, false))
            << c.label;
        EXPECT_FALSE(restore(archive, kBackupPassword).ok) << c.label;
        EXPECT_FALSE(fs::exists(outside)) << c.label;
        EXPECT_EQ(readFile(EncFileManagement::fileAppKeys()), keysBefore) << c.label;
        EXPECT_EQ(categoriesIn(*local()), categoriesBefore) << c.label;
    }
    // A truncated backup.
    const auto written = backup(kBackupPassword);
    ASSERT_TRUE(written.ok);
    const std::string whole = readTextFile(*written.text);
    // A zip keeps its directory of entries at the end, so cutting off the last third removes it.
    // For 900 bytes, 600 remain.
    writeTextFile(root() / "cut.vqbx", whole.substr(0, whole.size() * 2 / 3));
    EXPECT_FALSE(restore(root() / "cut.vqbx", kBackupPassword).ok);
    // Not a backup at all.
    for (const char* name : {"a.VQBX", "a.zip", "a.txt"}) {
        // The content is a complete, valid backup, so the name alone causes the refusal. The
        // capital letters of "a.VQBX" are enough for that.
        writeTextFile(root() / name, whole);
        EXPECT_FALSE(restore(root() / name, kBackupPassword).ok) << name;
    }
}

}  // namespace
}  // namespace kestrin::test
