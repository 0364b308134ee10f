#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backup/ImportExportUtil.h"
#include "platform/foundation/Error.h"

namespace kestrin {

// One automatic backup: an archive without a backup password, published to
// the file-sharing Documents folder and, when "backupToiCloudDrive" is on,
// the archive is under the size limit and a cloud account is signed in, to
// the cloud container's Documents folder; each place is then pruned to the
// newest automatic backups of this device.
//
// Runs are single-flight: a start while one runs is refused. The running
// flag, the progress, the notifications ("automaticBackupStarted",
// "automaticBackupProgress" with {"progress": n}, "automaticBackupEnded" with
// {"error": text} when a copy failed) and the completion all
// change or arrive on the main queue. The backup counts as done (the time
// stamp is recorded) only when at least one place received the archive; a
// failed copy is logged and reported in "automaticBackupEnded" and by
// lastPublicationError(). The shared instance is made once.
class AutomaticBackupRun : public std::enable_shared_from_this<AutomaticBackupRun> {
public:
    static constexpr const char* kStartedNotification = "automaticBackupStarted";
    static constexpr const char* kProgressNotification = "automaticBackupProgress";
    static constexpr const char* kEndedNotification = "automaticBackupEnded";
    static constexpr const char* kProgressKey = "progress";
    static constexpr const char* kErrorKey = "error";

    // What a run calls outside itself; each default does the real work.
    struct Services {
        // Writes the archive (ImportExportUtil's writer without a password).
        std::function<void(const ImportExportUtil::Progress&, const ImportExportUtil::TextCompletion&)> writeArchive;
        // Bytes of the archive.
        std::function<int64_t(const std::filesystem::path&)> archiveSize;
        // Records the backup as done (the settings' time stamp); none by default.
        std::function<void()> recordBackupDone;
        // Answers on the main queue whether a cloud account can reach the
        // container (IcloudSettingManager's check).
        std::function<void(std::function<void(bool)>)> isIcloudAccountAvailable;
    };

    static std::shared_ptr<AutomaticBackupRun> sharedInstance();
    // Tests: a new instance with the default services.
    static void resetSharedInstance();

    // Main thread. Starts a run; NO (and the completion, if any, gets NO on
    // the main queue) while another runs. The completion gets YES when the
    // archive was written and published to at least one place.
    bool start(std::function<void(bool)> completion = {});

    bool isBackingUp() const;
    double backupProgress() const;
    std::optional<platform::Error> lastPublicationError() const;

    // Replaces the services (a null member keeps the current one). Main thread.
    void setServices(const Services& services);

    AutomaticBackupRun();
    AutomaticBackupRun(const AutomaticBackupRun&) = delete;
    AutomaticBackupRun& operator=(const AutomaticBackupRun&) = delete;

private:
    struct Publication;
    // Copies the archive to the Documents folder and, with `toCloud`, to the
    // cloud container's Documents folder. Any thread.
    static Publication publish(const std::filesystem::path& archive, bool toCloud);
    void finish(bool published, const std::optional<platform::Error>& error, const std::function<void(bool)>& done);

    Services services_;
    bool isBackingUp_ = false;
    double backupProgress_ = 0;
    std::optional<platform::Error> lastError_;
};

}  // namespace kestrin
