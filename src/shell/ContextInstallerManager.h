#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/InstallationRollback.h"

namespace platform {
class UINavigationController;
}

namespace kestrin {

class MissingThumbnails;

class ContextKey;
class ContextObject;

// The kind of store an installation sets up.
enum class InstallType : int {
    InstallTypeLocal = 0,     // the local default store "FileContextDefault"
    InstallTypeCloudKit = 1,  // a store of the remote kind "CloudKit"
    InstallTypeICloud = 2,    // a store of the remote kind "iCloud"
    InstallTypeDropbox = 3,   // a store of the remote kind "Dropbox"
};

// What a fetch reports to its caller. Every text is localised already.
struct InstallResult {
    // The activation or the synchronisation failed: the text for the user
    // (never a call stack; that goes to the log).
    std::optional<std::string> errorMessage;
    // The synchronisation of a remote store succeeded.
    std::optional<std::string> message;
    // The store's most recently updated device key record, when it has one,
    // with the invitation to use that device's passcode.
    std::shared_ptr<ContextKey> contextKey;
    std::optional<std::string> subMessage;
};

// One installation of a vault store, from the first question of the
// first-launch workflow to a usable store: it keeps the user's choices (new or
// existing user, where the data lives, the restored backup, the passcode and
// its type), reaches or creates the store of the chosen kind, fetches its
// data, takes over the data keys of the device that created it, gives an
// empty vault its default categories and draws the missing thumbnails,
// reporting progress all the way.
//
// Remote kinds are reached through the store factory's registered remote
// kinds ("CloudKit", "iCloud", "Dropbox"); a kind that is not registered ends
// the fetch with an error message for the user.
//
// Every operation starts on the main thread. Progress (a fraction 0 to 1) and
// completions are always delivered on the main queue: at once when the
// reporting code runs there, else posted to it. Failures are values: a NO
// completion with an error message the screens show in their try-again alert.
class ContextInstallerManager : public std::enable_shared_from_this<ContextInstallerManager> {
public:
    using Progress = std::function<void(float)>;
    using FetchCompletion = std::function<void(bool, std::optional<InstallResult>)>;
    // Appends the restored backup (the import store) into the local default
    // store, reporting progress 0 to 1, then calls the completion with the
    // success flag. May report from any thread.
    using BackupAppender = std::function<void(Progress progress, std::function<void(bool)> completion)>;

    // The result's keys, as the screens name them.
    static constexpr const char* kErrorMessageKey = "errorMessage";
    static constexpr const char* kMessageKey = "message";
    static constexpr const char* kContextKeyKey = "contextKey";
    static constexpr const char* kSubMessageKey = "subMessage";
    // The critical error shown when the append of a restored backup fails.
    static constexpr const char* kAppendFailedMessage = "appendMode Restore failed";

    // `thumbnails` draws the missing thumbnails at the end of an installation.
    explicit ContextInstallerManager(std::shared_ptr<MissingThumbnails> thumbnails);
    ~ContextInstallerManager();
    ContextInstallerManager(const ContextInstallerManager&) = delete;
    ContextInstallerManager& operator=(const ContextInstallerManager&) = delete;

    // "dropbox" 3, "cloudKit" 1, "icloud" 2 (exact comparisons); anything else 0.
    static InstallType installTypeForAction(const std::string& action);
    // The image shown while connecting; none for the local type.
    std::optional<std::string> imageConnectionName() const;
    // The closing text of the workflow (localised).
    static std::string lastStringForConfiguration();

    // ---- Choices ----
    InstallType installType() const { return installType_; }
    void setInstallType(InstallType type) { installType_ = type; }
    bool isExistingUser() const { return isExistingUser_; }
    void setIsExistingUser(bool value) { isExistingUser_ = value; }
    bool hasImportedABackup() const { return hasImportedABackup_; }
    void setHasImportedABackup(bool value) { hasImportedABackup_ = value; }
    const std::optional<std::string>& backupFile() const { return backupFile_; }
    void setBackupFile(std::optional<std::string> path) { backupFile_ = std::move(path); }
    const std::optional<std::string>& password() const { return password_; }
    void setPassword(std::optional<std::string> password);
    const std::optional<std::string>& passwordType() const { return passwordType_; }
    void setPasswordType(std::optional<std::string> type) { passwordType_ = std::move(type); }
    // The main passcode is the code that opened a backup restored during the
    // first start (set by that restore's hand-over).
    bool passcodeFromBackup() const { return passcodeFromBackup_; }
    void setPasscodeFromBackup(bool value) { passcodeFromBackup_ = value; }
    bool preventDefaultCategoryCreation() const { return preventDefaultCategoryCreation_; }
    void setPreventDefaultCategoryCreation(bool value) { preventDefaultCategoryCreation_ = value; }
    // The store was reached and its data fetched.
    bool firstStepDone() const { return firstStepDone_; }
    // The store being installed.
    const std::shared_ptr<ContextObject>& context() const { return context_; }

    // The appender of a restored backup. The default appends the import
    // store into the local default store and answers YES only when every key
    // record and category of it arrived; on NO the import store is kept.
    void setBackupAppender(BackupAppender appender) { backupAppender_ = std::move(appender); }

    // ---- Operations ----
    // Sets the main passcode (replacing the recovery entries and type of a
    // slot already set up, else creating the key file), logs in with it and
    // keeps the passcode and type. NO when the slot refused or the login
    // failed; then nothing is kept here.
    bool setPassword(const std::string& password, const std::string& passwordType, const std::string& question1,
                     const std::string& answer1, const std::string& question2, const std::string& answer2);

    // Reaches the store of installType() (a remote kind may push its own
    // screens on the navigation controller) and runs its full synchronisation.
    // NO with an error message when the activation failed (no context kept)
    // or the synchronisation failed (the context is kept); a retry starts
    // again from the activation. A failed synchronisation first undoes what
    // the activation linked or made (see InstallationRollback), so that
    // giving up leaves the storage location off. The result names the latest
    // key record.
    void createContextAndFetchDataWithNavigationController(
        const std::shared_ptr<platform::UINavigationController>& navigationController, Progress progress,
        FetchCompletion completion);

    // Completes the installation once the passcode is known:
    //  - a restored backup is appended (progress 0 to 0.5), the thumbnails
    //    drawn (0.5 to 1). A failed append is reported (critical error and a
    //    NO with a message) and stops there: the restored backup is kept for
    //    another try, and removed once an append succeeded or the installer
    //    goes away;
    //  - fetched data: the store's device keys that open with the passcode
    //    are imported; a store holding key records none of which opens gives
    //    NO with a message. Then the default categories (unless prevented) and
    //    the thumbnails (0.5 to 1);
    //  - otherwise the fetch (0 to 0.5), then the above (thumbnails 0.75 to 1).
    void finishInstallOnceAuthenticatedWithNavigationController(
        const std::shared_ptr<platform::UINavigationController>& navigationController, Progress progress,
        FetchCompletion completion);

    // The store's most recently updated device key record after the record
    // files it does not list yet were added; the first of equal dates wins.
    // None without a store or record.
    std::shared_ptr<ContextKey> getContextKey() const;

private:
    void activate(const std::shared_ptr<platform::UINavigationController>& navigationController,
                  std::function<void(bool, std::optional<std::string>)> completion);
    void synchronize(Progress progress, FetchCompletion completion);
    void finishImportBackup(Progress progress, FetchCompletion completion);
    void finishFetchedStore(Progress progress, FetchCompletion completion);
    void removeRestoreFolder();

    InstallType installType_ = InstallType::InstallTypeLocal;
    bool isExistingUser_ = false;
    bool hasImportedABackup_ = false;
    std::optional<std::string> backupFile_;
    std::optional<std::string> password_;
    std::optional<std::string> passwordType_;
    bool preventDefaultCategoryCreation_ = false;
    bool passcodeFromBackup_ = false;
    bool firstStepDone_ = false;
    bool restoreFolderPending_ = false;
    std::shared_ptr<ContextObject> context_;
    // What the last activation of a remote kind changed.
    std::optional<InstallationRollback> rollback_;
    std::shared_ptr<MissingThumbnails> thumbnails_;
    BackupAppender backupAppender_;
};

}  // namespace kestrin
