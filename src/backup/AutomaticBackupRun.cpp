/*
 * Runs an automatic backup from the writing of the archive to its published copies. start sets the
 * busy flag on the main queue and hands the archive writer two callbacks, one for progress and one
 * that chooses the places to copy to. publish then copies on a global queue, and finish goes back
 * to the main queue to store the outcome, clear the flag and tell observers and the caller. The
 * outside work goes through the functions in services_, which can be replaced one by one.
 */
#include "backup/AutomaticBackupRun.h"

#include <mutex>
#include <system_error>

#include "backup/BackupPublisher.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "settings/SettingsKeys.h"
#include "store/EncFileManagement.h"
#include "sync/icloud-dropbox/IcloudSettingManager.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

// The caller holds sharedMutex() while it uses the returned reference, as both users of the slot
// do.
std::shared_ptr<AutomaticBackupRun>& sharedSlot() {
    static std::shared_ptr<AutomaticBackupRun> instance;
    return instance;
}

void post(const char* name, const platform::Value& userInfo = {}) {
    platform::NSNotificationCenter::defaultCenter().postNotificationName(name, nullptr, userInfo);
}

AutomaticBackupRun::Services defaultServices() {
    AutomaticBackupRun::Services services;
    services.writeArchive = [](const ImportExportUtil::Progress& progress,
                               const ImportExportUtil::TextCompletion& completion) {
        ImportExportUtil::createCrossPlateformBackupWithUserPassword(
            std::nullopt, {}, [] { return false; }, progress, completion);
    };
    // An unreadable size counts as 0, which is under the limit; the copying in publish then meets
    // the problem itself and can report it.
    services.archiveSize = [](const fs::path& archive) -> int64_t {
        std::error_code ec;
        const auto size = fs::file_size(archive, ec);
        return ec ? 0 : static_cast<int64_t>(size);
    };
    services.recordBackupDone = [] {};
    // The account check also hands back an optional text, which is dropped here because a run
    // needs only the yes or no.
    services.isIcloudAccountAvailable = [](std::function<void(bool)> answer) {
        IcloudSettingManager::sharedInstance()->isIcloudAccountAvailable(
            [answer = std::move(answer)](bool available, const std::optional<std::string>&) { answer(available); });
    };
    return services;
}

}  // namespace

// The two fields are independent: when one place takes the archive and the other refuses it,
// published is true and error is set as well.
struct AutomaticBackupRun::Publication {
    bool published = false;
    std::optional<platform::Error> error;
};

std::shared_ptr<AutomaticBackupRun> AutomaticBackupRun::sharedInstance() {
    std::lock_guard lock(sharedMutex());
    if (!sharedSlot()) sharedSlot() = std::make_shared<AutomaticBackupRun>();
    return sharedSlot();
}

// A run in progress is not cut short: its callbacks hold their own shared pointer to the old
// instance, which lives until they are released.
void AutomaticBackupRun::resetSharedInstance() {
    std::lock_guard lock(sharedMutex());
    sharedSlot().reset();
}

AutomaticBackupRun::AutomaticBackupRun() : services_(defaultServices()) {}

void AutomaticBackupRun::setServices(const Services& services) {
    platform::assertMainQueue();
    if (services.writeArchive) services_.writeArchive = services.writeArchive;
    if (services.archiveSize) services_.archiveSize = services.archiveSize;
    if (services.recordBackupDone) services_.recordBackupDone = services.recordBackupDone;
    if (services.isIcloudAccountAvailable) services_.isIcloudAccountAvailable = services.isIcloudAccountAvailable;
}

bool AutomaticBackupRun::isBackingUp() const { return isBackingUp_; }
double AutomaticBackupRun::backupProgress() const { return backupProgress_; }
std::optional<platform::Error> AutomaticBackupRun::lastPublicationError() const { return lastError_; }

bool AutomaticBackupRun::start(std::function<void(bool)> completion) {
    platform::assertMainQueue();
    if (isBackingUp_) {
        DDLogInfo("backup: an automatic backup is already running");
        // The refusal is queued rather than called directly, so the caller's completion does not
        // run inside start. The state of the run in progress is left alone.
        if (completion) platform::DispatchQueue::main()->async([completion] { completion(false); });
        return false;
    }
    // The flag is set before the notification, so an observer that asks isBackingUp() already sees
    // the new run.
    isBackingUp_ = true;
    lastError_.reset();
    post(kStartedNotification);
    // The settings are read here, on the main thread, for the whole run.
    const bool toCloud = platform::NSUserDefaults::standardUserDefaults()->boolForKey(kBackupToiCloudDriveKey);
    // The callbacks keep the run alive through this pointer. It requires that the object is owned
    // by a shared_ptr, as the shared instance is; shared_from_this throws otherwise.
    auto self = shared_from_this();
    auto progress = [self](double value) {
        // The value is stored before it is posted, so observers may read it from either the
        // notification or backupProgress().
        self->backupProgress_ = value;
        platform::Value::Dictionary info;
        info[kProgressKey] = platform::Value(value);
        post(kProgressNotification, platform::Value(info));
    };
    auto written = [self, toCloud, completion](bool success, std::optional<std::string> path) {
        if (!success || !path) {
            // A failed write ends the run without a publication error: lastPublicationError()
            // stays empty, and only the completion's false tells of it.
            self->finish(false, std::nullopt, completion);
            return;
        }
        const fs::path archive = *path;
        DDLogInfo("Backup is at path: {}", archive.string());
        // Both ways below end in this step. The copying leaves the main queue, as it may take long
        // for a large archive, and only the result returns there.
        auto copy = [self, archive, completion](bool toCloudDrive) {
            platform::DispatchQueue::global()->async([self, archive, toCloudDrive, completion] {
                const Publication result = publish(archive, toCloudDrive);
                platform::DispatchQueue::main()->async(
                    [self, result, completion] { self->finish(result.published, result.error, completion); });
            });
        };
        // An archive of exactly the limit is already too large for the cloud. The account is asked
        // about only when the setting and the size both allow a cloud copy.
        if (!toCloud || self->services_.archiveSize(archive) >= BackupPublisher::kCloudDriveSizeLimit) {
            copy(false);
            return;
        }
        // The answer itself becomes toCloudDrive, so without an account the archive still goes to
        // the Documents folder.
        self->services_.isIcloudAccountAvailable(copy);
    };
    services_.writeArchive(progress, written);
    return true;
}

AutomaticBackupRun::Publication AutomaticBackupRun::publish(const fs::path& archive, bool toCloud) {
    Publication result;
    const std::string device = BackupPublisher::currentDeviceNameForBackups();
    // Tries one place and adds the outcome to the result. A missing folder counts as a failed
    // copy, and a failure does not keep the next place from being tried.
    auto place = [&](const std::optional<fs::path>& folder, const char* where) {
        platform::Error error;
        if (folder && BackupPublisher::publishFile(archive, *folder, {}, &error)) {
            result.published = true;
            // Old backups are pruned only after the new one has arrived, so a failed copy does not
            // cost an older backup in that folder.
            BackupPublisher::removeOldestAutomaticBackupIfNeeded(*folder, device);
            return;
        }
        DDLogError("backup: the automatic backup could not be copied to {}: {}", where, error.localizedDescription());
        // The first error is kept: if both copies fail, the one from the Documents folder is
        // reported and the other is only logged.
        if (!result.error) result.error = error;
    };
    place(EncFileManagement::dirPublicDocument(), "the Documents folder");
    if (toCloud) {
        platform::Error error;
        const auto folder = platform::UbiquityContainer::documentsFolder(&error);
        if (folder) {
            place(folder, "the cloud Documents folder");
        } else {
            DDLogError("Copy to iCloud Drive: {}", error.localizedDescription());
        }
    }
    return result;
}

void AutomaticBackupRun::finish(bool published, const std::optional<platform::Error>& error,
                                const std::function<void(bool)>& done) {
    platform::assertMainQueue();
    if (published && services_.recordBackupDone) services_.recordBackupDone();
    lastError_ = error;
    // The flag is cleared before the notification and the completion, so that either of them may
    // start the next run without being refused.
    isBackingUp_ = false;
    platform::Value::Dictionary info;
    if (error) info[kErrorKey] = platform::Value(error->localizedDescription());
    // Without an error the notification carries an empty value, not an empty dictionary.
    post(kEndedNotification, info.empty() ? platform::Value() : platform::Value(info));
    if (done) done(published);
}

}  // namespace kestrin
