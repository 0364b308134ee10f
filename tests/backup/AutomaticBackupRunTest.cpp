/*
 * Runs the automatic backup on a test device and checks where the archive lands, whether the
 * backup is stamped and which notifications go out. SetUp replaces the shared run with a fresh
 * one, gives it services that count their calls, and records its start and end notifications.
 * runOnce() starts a run and pumps until the completion answers; the tests then compare the
 * counters, the posted names and the folders. Much of this state is process-wide, so TearDown has
 * to undo it before the next test.
 */
#include "backup/AutomaticBackupRun.h"

#include <fstream>
#include <set>

#include "backup/BackupPublisher.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "tests/backup/BackupFixture.h"

namespace fs = std::filesystem;

namespace kestrin::test {
namespace {

// A missing folder and an empty one both give an empty set, so a test can ask about a cloud folder
// that was never created. Subfolders are not searched.
std::set<std::string> backupsIn(const std::optional<fs::path>& folder) {
    std::set<std::string> result;
    std::error_code ec;
    if (!folder || !fs::exists(*folder, ec)) return result;
    for (const auto& entry : fs::directory_iterator(*folder))
        if (entry.path().extension() == ".vqbd") result.insert(entry.path().filename().string());
    return result;
}

// The cloud container's "Documents" folder in this device's copy.
std::optional<fs::path> cloudDocuments() { return platform::UbiquityContainer::localFolder() / "Documents"; }

class AutomaticBackupRunTest : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        // The reset must come before sharedInstance(), or the progress, error and services of an
        // earlier test's run would carry over.
        AutomaticBackupRun::resetSharedInstance();
        run = AutomaticBackupRun::sharedInstance();
        AutomaticBackupRun::Services services;
        services.recordBackupDone = [this] { ++stamps; };
        // The archive is still written by the real export code; the wrapper just counts how often
        // a run asks for one.
        services.writeArchive = [this](const ImportExportUtil::Progress& progress,
                                       const ImportExportUtil::TextCompletion& completion) {
            ++archivesStarted;
            ImportExportUtil::createCrossPlateformBackupWithUserPassword(std::nullopt, {}, [] { return false; },
                                                                         progress, completion);
        };
        run->setServices(services);
        for (const char* name : {AutomaticBackupRun::kStartedNotification, AutomaticBackupRun::kEndedNotification}) {
            platform::NSNotificationCenter::defaultCenter().addObserver(
                observer, name, nullptr, [this, name](const platform::NSNotification& note) {
                    posted.push_back(name);
                    // name is a character pointer, so it is made a string to compare the text and
                    // not the address.
                    if (std::string(name) == AutomaticBackupRun::kEndedNotification) endedInfo = note.userInfo;
                });
        }
    }
    void TearDown() override {
        // The callbacks capture this fixture, so they have to be removed before it is destroyed.
        platform::NSNotificationCenter::defaultCenter().removeObserver(observer.get());
        // An empty function clears the rename fault, which is static and would otherwise fail the
        // writes of later tests.
        platform::NSFileManager::setFaultBeforeRename({});
        AutomaticBackupRun::resetSharedInstance();
        platform::UbiquityContainer::stopSharedAgent();
        BackupTest::TearDown();
    }
    void setBackupToCloud(bool on) {
        platform::NSUserDefaults::standardUserDefaults()->setBool(on, "backupToiCloudDrive");
    }
    // Starts a run and pumps until it ends; answers the completion's flag.
    std::optional<bool> runOnce() {
        // Empty means that the completion has not been called. A run that never ends thus answers
        // nullopt, which equals neither true nor false in the callers' checks.
        std::optional<bool> result;
        EXPECT_TRUE(run->start([&](bool ok) { result = ok; }));
        EXPECT_TRUE(settleUntil([&] { return result.has_value(); }));
        return result;
    }

    std::shared_ptr<AutomaticBackupRun> run;
    // The value is of no interest: the pointer serves as the identity under which the observers
    // are added and removed.
    std::shared_ptr<int> observer = std::make_shared<int>(0);
    std::vector<std::string> posted;
    platform::Value endedInfo;
    int stamps = 0;
    int archivesStarted = 0;
};

TEST_F(AutomaticBackupRunTest, TheArchiveLandsWhereTheSettingsAndTheAccountAllow) {
    struct Case {
        const char* what;
        bool toCloud;
        bool account;
        int64_t size;  // 0: the archive's own size
        bool inCloud;
    };
    // Cloud copies need the setting, an account and an archive that is not too large. The last
    // three rows keep the setting on; the third and fourth each take away one of the other two
    // conditions.
    const std::vector<Case> cases = {
        {"cloud copies off", false, true, 0, false},
        {"cloud copies on", true, true, 0, true},
        {"an archive of 600,000,000 bytes", true, true, 600000000, false},
        {"no cloud account", true, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty folders: a backup left by the case before would make the
        // count 2 or appear in the cloud set. The agent is stopped before the container's folder
        // is removed.
        fs::remove_all(*EncFileManagement::dirPublicDocument());
        platform::UbiquityContainer::stopSharedAgent();
        fs::remove_all(platform::UbiquityContainer::localFolder().parent_path());
        fs::remove_all(platform::DeviceFolder::cloud());
        posted.clear();
        stamps = 0;
        setBackupToCloud(c.toCloud);
        auto profile = platform::DeviceProfile::current();
        profile.iCloudAccountAvailable = c.account;
        platform::DeviceProfile::setCurrent(profile);
        AutomaticBackupRun::Services services;
        // A size of 0 passes the real file size on; 600,000,000 is merely claimed, so no such file
        // has to be written. c is captured by reference, which holds because runOnce() waits for
        // the run within this pass.
        services.archiveSize = [&c](const fs::path& archive) -> int64_t {
            return c.size ? c.size : static_cast<int64_t>(fs::file_size(archive));
        };
        // Only archiveSize is set here, yet one stamp is expected below: the test relies on
        // setServices keeping the recordBackupDone that SetUp installed.
        run->setServices(services);

        // The run succeeds in all four cases: a backup that stays on the device is a full result,
        // not a failure.
        ASSERT_EQ(runOnce(), true);
        const auto documents = backupsIn(EncFileManagement::dirPublicDocument());
        ASSERT_EQ(documents.size(), 1u);
        EXPECT_EQ(BackupPublisher::deviceNameOfAutomaticBackup(*documents.begin()),
                  BackupPublisher::currentDeviceNameForBackups());
        // The cloud copy must bear the same file name as the one in Documents, not just be
        // present.
        EXPECT_EQ(backupsIn(cloudDocuments()), c.inCloud ? documents : std::set<std::string>{});
        EXPECT_EQ(stamps, 1);
        EXPECT_EQ(posted, (std::vector<std::string>{AutomaticBackupRun::kStartedNotification,
                                                    AutomaticBackupRun::kEndedNotification}));
        EXPECT_FALSE(run->isBackingUp());
        EXPECT_DOUBLE_EQ(run->backupProgress(), 1.0);
    }
}

TEST_F(AutomaticBackupRunTest, AFailedPublicationLeavesTheStampAndIsReported) {
    setBackupToCloud(false);
    // The Documents folder is full; the archive itself is written.
    const fs::path documents = *EncFileManagement::dirPublicDocument();
    platform::NSFileManager::setFaultBeforeRename(
        [documents](const fs::path& target) { return target.parent_path() == documents ? ENOSPC : 0; });
    EXPECT_EQ(runOnce(), false);
    EXPECT_EQ(stamps, 0);
    EXPECT_TRUE(backupsIn(EncFileManagement::dirPublicDocument()).empty());
    ASSERT_TRUE(run->lastPublicationError());
    // The error is looked up in the information kept from the end notification, and the pointer is
    // checked before it is read.
    const auto* error = endedInfo[AutomaticBackupRun::kErrorKey].string();
    ASSERT_TRUE(error) << "the end notification carries the error";
    EXPECT_FALSE(error->empty());
    EXPECT_FALSE(run->isBackingUp());
}

TEST_F(AutomaticBackupRunTest, AWriterFailureEndsTheRunWithoutPublishing) {
    AutomaticBackupRun::Services services;
    services.writeArchive = [](const ImportExportUtil::Progress&, const ImportExportUtil::TextCompletion& completion) {
        // The stub reports failure without writing a file, so nothing exists to publish. The start
        // and end notifications must still come as a pair.
        completion(false, std::string(ImportExportUtil::kTooLargeMessage));
    };
    run->setServices(services);
    EXPECT_EQ(runOnce(), false);
    EXPECT_EQ(stamps, 0);
    EXPECT_EQ(posted, (std::vector<std::string>{AutomaticBackupRun::kStartedNotification,
                                                AutomaticBackupRun::kEndedNotification}));
    EXPECT_TRUE(backupsIn(EncFileManagement::dirPublicDocument()).empty());
    EXPECT_FALSE(run->isBackingUp());
}

TEST_F(AutomaticBackupRunTest, TwoStartsMakeOneRun) {
    setBackupToCloud(false);
    std::vector<bool> results;
    EXPECT_TRUE(run->start([&](bool ok) { results.push_back(ok); }));
    EXPECT_TRUE(run->isBackingUp());
    // The first run is still going, so this start answers false and calls its own completion with
    // false at once, ahead of the first one's true.
    EXPECT_FALSE(run->start([&](bool ok) { results.push_back(ok); }));
    ASSERT_TRUE(settleUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (std::vector<bool>{false, true})) << "the refused start hears NO at once";
    // One archive, one stamp and one end notification show that the refused start had no effect on
    // the run in progress.
    EXPECT_EQ(archivesStarted, 1);
    EXPECT_EQ(stamps, 1);
    EXPECT_EQ(backupsIn(EncFileManagement::dirPublicDocument()).size(), 1u);
    EXPECT_EQ(std::count(posted.begin(), posted.end(), AutomaticBackupRun::kEndedNotification), 1);
}

}  // namespace
}  // namespace kestrin::test
