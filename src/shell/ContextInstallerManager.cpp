/*
 * Takes a vault store from the user's choices to a usable state in two stages, fetch and finish.
 * The fetch activates the chosen kind, keeps its store in context_ and synchronises it, which sets
 * firstStepDone_; a failed synchronisation undoes a remote activation through rollback_. The
 * finish appends a restored backup, or imports the keys of the fetched store with password_, or
 * runs the fetch first and then enters itself again. Callbacks hold a shared pointer to the
 * installer, so it must be owned by a std::shared_ptr before an operation starts. Outcomes pass
 * through onMain on their way to the caller.
 */
#include "shell/ContextInstallerManager.h"

#include <execinfo.h>

#include <cstdlib>
#include <utility>

#include "backup/ImportExportUtil.h"
#include "crypto/MasterKeyManagement.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSThread.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UINavigationController.h"
#include "shell/MissingThumbnails.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextKey.h"
#include "store/ContextManagement.h"
#include "store/ContextObject+Keys.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassMain.h"
#include "store/RemoteContextKind.h"
#include "store/Vault.h"

namespace kestrin {

namespace {

// These texts are localisation keys: they go through NSLocalizedString where they are used, and
// only then does fill put a value in place of "%@". A translation therefore has to keep the
// placeholder.
constexpr const char* kSyncFailedText =
    "Sorry, we were unable to download the information. Please check your internet connectivity.";
constexpr const char* kCloudConnectedText = "Kestrin successfully connected to iCloud!";
constexpr const char* kDropboxLinkedText = "Your Dropbox account (%@) is now linked to Kestrin.";
constexpr const char* kSubMessageText = "Please authenticate using the passcode from %@ or set up a new one.";
constexpr const char* kKindUnavailableText = "This storage location is not available in this version of Kestrin.";
constexpr const char* kNoLocalStoreText = "Your vault could not be opened.";
constexpr const char* kAppendFailedText = "Your backup could not be added to your vault. Please try again.";
constexpr const char* kNoKeyOpenedText =
    "None of the keys of this storage opens with your passcode. Please check the passcode and try again.";

// The first "%@" of a localised format filled with the value.
std::string fill(const std::string& format, const std::string& value) {
    // A format without a placeholder comes back unchanged. The 2 is the length of "%@", so "from
    // %@ or" filled with "iPad" gives "from iPad or".
    std::string text = format;
    if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// Runs the work on the main queue: now when already there, else posted.
void onMain(std::function<void()> work) {
    // On the main thread the work is finished when onMain returns; from any other thread it runs
    // later. The work must therefore own what it captures, and callers cannot rely on either
    // timing.
    if (platform::NSThread::isMainThread())
        work();
    else
        platform::DispatchQueue::main()->async(std::move(work));
}

// The returned function is never empty, even when the given progress is, so later code may call it
// without a test. The posted work holds its own copy of the progress, because it can run after the
// wrapper is gone.
ContextInstallerManager::Progress progressOnMain(ContextInstallerManager::Progress progress) {
    return [progress = std::move(progress)](float fraction) {
        if (progress) onMain([progress, fraction] { progress(fraction); });
    };
}

// Reporting as step s of n: a fraction p becomes ((s - 1) + p) / n.
ContextInstallerManager::Progress asStep(ContextInstallerManager::Progress progress, int step, int steps) {
    // Step 2 of 2 at 0.5 reports (1 + 0.5) / 2 = 0.75. Wrappers nest: a second "2 of 2" around the
    // first turns 0 into 0.5 and then into 0.75, which is where the thumbnails start after a fetch
    // made by the finish.
    return [progress = std::move(progress), step, steps](float fraction) {
        if (progress) progress((static_cast<float>(step - 1) + fraction) / static_cast<float>(steps));
    };
}

// Only the error text is set; message, key record and sub message stay empty.
InstallResult errorResult(const std::string& message) {
    InstallResult result;
    result.errorMessage = message;
    return result;
}

// The call stack of a failure goes to the log, never to the user.
void logCallStack(const std::string& what) {
    // Frames beyond the 32 nearest to the failure are cut off.
    void* frames[32];
    const int count = backtrace(frames, 32);
    // backtrace_symbols returns one malloc block that holds both the pointer array and the
    // strings, so a single free releases everything and the strings must not be freed one by one.
    // It returns null when the allocation fails; the loop then adds nothing and the message is
    // still logged.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    std::string stack;
    for (int i = 0; symbols && i < count; ++i) stack += std::string("\n") + symbols.get()[i];
    DDLogError("{}\nCall stack:{}", what, stack);
}

// No prefix means the local type, and activate relies on this to tell the local store from the
// remote kinds. A new remote type needs its own case here, or it would be set up as the local
// store.
std::optional<std::string> remotePrefix(InstallType type) {
    switch (type) {
        case InstallType::InstallTypeCloudKit: return std::string(ContextObjectFactory::kCloudKit);
        case InstallType::InstallTypeICloud: return std::string(ContextObjectFactory::kiCloud);
        case InstallType::InstallTypeDropbox: return std::string(ContextObjectFactory::kDropbox);
        case InstallType::InstallTypeLocal: break;
    }
    return std::nullopt;
}

// Appends the restored backup (the import store) into the local default
// store: YES only when everything of it arrived (see ImportExportUtil).
void appendRestoredBackup(ContextInstallerManager::Progress progress, std::function<void(bool)> completion) {
    // The two stores are opened one after the other, the inner callback keeping the restored one
    // while the vault opens. Both are tested together at the end, so a failure of either reaches
    // the same log line and the same NO.
    ContextObjectFactory::fileContextImportBackup([progress, completion](std::shared_ptr<ContextObject> restored) {
        ContextObjectFactory::fileContextDefault([progress, completion, restored](std::shared_ptr<ContextObject> vault) {
            if (!restored || !vault) {
                DDLogError("the restored backup cannot be appended: {} could not be opened",
                           restored ? "the vault" : "the restored backup");
                if (completion) completion(false);
                return;
            }
            // Only the two ends are reported, 0 before the import and 1 after a complete one. A
            // failed append leaves the progress at 0.
            if (progress) progress(0.0f);
            ImportExportUtil::importInAppendModeFromBackupContextInContext(
                restored, vault, [progress, completion](bool appended, std::vector<std::string> categories) {
                    DDLogInfo("restored backup appended: {} ({} categories)", appended ? "YES" : "NO",
                              categories.size());
                    if (appended && progress) progress(1.0f);
                    if (completion) completion(appended);
                });
        });
    });
}

}  // namespace

// appendRestoredBackup is the default appender; setBackupAppender can replace it before the finish
// is started.
ContextInstallerManager::ContextInstallerManager(std::shared_ptr<MissingThumbnails> thumbnails)
    : thumbnails_(std::move(thumbnails)), backupAppender_(appendRestoredBackup) {}

// An append's completion holds a shared pointer to the installer, so this does not run while that
// completion is still kept.
ContextInstallerManager::~ContextInstallerManager() {
    // A restored backup left by a failed append goes with the installation.
    if (restoreFolderPending_) removeRestoreFolder();
    if (password_) std::fill(password_->begin(), password_->end(), '\0');
}

// The comparison is case sensitive and these words differ from the factory's kind names: "icloud"
// selects the iCloud type, while "iCloud" falls through to the local one.
InstallType ContextInstallerManager::installTypeForAction(const std::string& action) {
    if (action == "dropbox") return InstallType::InstallTypeDropbox;
    if (action == "cloudKit") return InstallType::InstallTypeCloudKit;
    if (action == "icloud") return InstallType::InstallTypeICloud;
    return InstallType::InstallTypeLocal;
}

std::optional<std::string> ContextInstallerManager::imageConnectionName() const {
    switch (installType_) {
        case InstallType::InstallTypeDropbox: return std::string("ConnectDropbox-wf-icon");
        case InstallType::InstallTypeCloudKit: return std::string("ConnectCloudKit-wf-icon");
        case InstallType::InstallTypeICloud: return std::string("ConnectiCloud-wf-icon");
        case InstallType::InstallTypeLocal: break;
    }
    return std::nullopt;
}

std::string ContextInstallerManager::lastStringForConfiguration() {
    return platform::NSLocalizedString("Congratulations!\nYou\u2019re now ready to use Kestrin! Press enter to get in.");
}

// The parameter is a copy of its own, so a caller may pass password() itself: overwriting the held
// characters does not touch the new value.
void ContextInstallerManager::setPassword(std::optional<std::string> password) {
    if (password_) std::fill(password_->begin(), password_->end(), '\0');
    password_ = std::move(password);
}

// The steps depend on each other: the slot takes the passcode, the login checks it, and only then
// are passcode and type kept for finishFetchedStore. On a failure both fields hold what they held
// before the call.
bool ContextInstallerManager::setPassword(const std::string& password, const std::string& passwordType,
                                          const std::string& question1, const std::string& answer1,
                                          const std::string& question2, const std::string& answer2) {
    auto slot = PasswordClass::mainPassword();
    // A slot that is already set up is changed in place; the first-time call is for a slot without
    // a passcode.
    const bool saved =
        slot->isPasswordAlreadySetup()
            ? slot->saveUserPassword(password, passwordType, question1, answer1, question2, answer2)
            : slot->setPasswordForTheFirstTime(password, passwordType, question1, answer1, question2, answer2);
    if (!saved) {
        DDLogError("the main passcode could not be set during the installation");
        return false;
    }
    if (!AuthenticationManagement::authenticateWithMainPassword(password)) {
        DDLogError("the login with the new main passcode failed during the installation");
        return false;
    }
    passwordType_ = passwordType;
    setPassword(std::optional<std::string>(password));
    return true;
}

// ---- Fetch ----

void ContextInstallerManager::createContextAndFetchDataWithNavigationController(
    const std::shared_ptr<platform::UINavigationController>& navigationController, Progress progress,
    FetchCompletion completion) {
    // Keeps the installer alive until the activation and the synchronisation have reported, even
    // if the screen that started them lets go of it.
    auto self = shared_from_this();
    // The outcomes of the fetch, good or bad, leave through this wrapper, which moves them to the
    // main queue and accepts an empty completion.
    auto done = [completion](bool success, std::optional<InstallResult> result) {
        onMain([completion, success, result = std::move(result)] {
            if (completion) completion(success, result);
        });
    };
    activate(navigationController, [self, progress = progressOnMain(std::move(progress)), done](
                                       bool activated, std::optional<std::string> message) {
        if (!activated) {
            // Forgets an earlier success as well: with the flag cleared a later finish fetches
            // again, and without a context getContextKey has no old store to read.
            self->firstStepDone_ = false;
            self->context_.reset();
            // When the kind gives no message the caller gets NO without a result, so the result
            // must be tested before its error text is read.
            done(false, message ? std::optional<InstallResult>(errorResult(*message)) : std::nullopt);
            return;
        }
        self->synchronize(progress, done);
    });
}

void ContextInstallerManager::activate(const std::shared_ptr<platform::UINavigationController>& navigationController,
                                       std::function<void(bool, std::optional<std::string>)> completion) {
    (void)navigationController;  // the kinds show their own screens on the key window
    // Drops the record of an earlier attempt. Otherwise a failed synchronisation of the local
    // store could undo a remote activation it has nothing to do with.
    rollback_.reset();
    const std::optional<std::string> prefix = remotePrefix(installType_);
    if (!prefix) {
        // The local store needs no activation, so the completion runs before activate returns.
        // rollback_ stays empty on this path, and a failed synchronisation then has nothing to
        // undo.
        context_ = ContextManagement::sharedInstance()->availableDefaultContext();
        if (!context_) return completion(false, platform::NSLocalizedString(kNoLocalStoreText));
        return completion(true, std::nullopt);
    }
    auto kind = ContextObjectFactory::remoteKind(*prefix);
    if (!kind) {
        DDLogError("the storage kind {} is not available", *prefix);
        return completion(false, platform::NSLocalizedString(kKindUnavailableText));
    }
    if (installType_ != InstallType::InstallTypeDropbox) DDLogInfo("STEP 5");
    // Created before the kind starts its activation, so that it is in place when a failed
    // synchronisation has to undo what the activation linked or made.
    rollback_.emplace(*kind);
    auto self = shared_from_this();
    kind->activateWithCompletion(
        [self, completion](bool success, std::optional<std::string> message, std::shared_ptr<ContextObject> store) {
            // The kind may answer from another thread; context_ is written only after the change
            // to the main queue.
            onMain([self, completion, success, message = std::move(message), store = std::move(store)] {
                // A success without a store counts as a failure, since synchronize uses context_
                // without testing it.
                if (success && store) {
                    self->context_ = store;
                    completion(true, std::nullopt);
                } else {
                    completion(false, message);
                }
            });
        });
}

void ContextInstallerManager::synchronize(Progress progress, FetchCompletion completion) {
    auto self = shared_from_this();
    // The callbacks work on this store even if a new attempt replaces context_ in the meantime.
    auto store = context_;
    // Set before the start so that it holds for the whole run, and cleared in the completion
    // whether the run succeeded or not.
    store->setIsContextFirstSync(true);
    store->startFullSynchronizationWithHandler(
        [progress](double fraction) {
            if (progress) progress(static_cast<float>(fraction));
        },
        [self, store, completion](bool success, std::optional<platform::Error> error) {
            onMain([self, store, completion, success, error = std::move(error)] {
                InstallResult result;
                if (!success) {
                    const std::string text = platform::NSLocalizedString(kSyncFailedText);
                    // Without an error (no internet) the text alone says what to check.
                    const std::string reason = error ? error->localizedDescription() : std::string("no error given");
                    result.errorMessage = error ? text + ": " + reason : text;
                    logCallStack("the first synchronisation of " + store->name() + " failed: " + reason);
                } else if (self->installType_ == InstallType::InstallTypeDropbox) {
                    // A store without an account name still gets the message, with nothing between
                    // the brackets.
                    result.message = fill(platform::NSLocalizedString(kDropboxLinkedText),
                                          store->accountID().value_or(std::string()));
                } else if (self->installType_ != InstallType::InstallTypeLocal) {
                    result.message = platform::NSLocalizedString(kCloudConnectedText);
                }
                // Looked up after a failure too, so a result can carry an error text and a key
                // record together.
                if (auto key = self->getContextKey()) {
                    result.contextKey = key;
                    result.subMessage = fill(platform::NSLocalizedString(kSubMessageText),
                                             key->device_description().value_or(std::string()));
                }
                // This flag decides which branch the finish takes: after a success it goes on with
                // the fetched store, after a failure it starts again from the activation.
                self->firstStepDone_ = success;
                store->setIsContextFirstSync(false);
                // Taking the record out of the member means it is used at most once, and after a
                // success it is simply dropped, so the activation stays.
                auto rollback = std::exchange(self->rollback_, std::nullopt);
                if (success || !rollback) return completion(success, std::move(result));
                // Undone from the main queue, out of the engine's own call.
                platform::DispatchQueue::main()->async(
                    [store, completion, rollback = std::move(*rollback), result = std::move(result)]() mutable {
                        // The caller hears of the failure only when the undo has ended, so a retry
                        // does not start while the old activation is still being taken back.
                        rollback.undo(store, [completion, result = std::move(result)]() mutable {
                            completion(false, std::move(result));
                        });
                    });
            });
        });
}

std::shared_ptr<ContextKey> ContextInstallerManager::getContextKey() const {
    if (!context_) return nullptr;
    // Although the method is const, this can add records to the store's database. It has to come
    // before the records are read, or the latest one could be missing from the list.
    Keys::addMissingContextKeyFilesIntoDBWithCompletion(*context_, nullptr);
    auto records = Keys::contextKeys(*context_);
    if (!records) return nullptr;
    std::shared_ptr<ContextKey> latest;
    for (const auto& record : *records) {
        if (!latest) {
            latest = record;
            continue;
        }
        // A record without a date loses to one with a date and never replaces another. For the
        // dates none, 100, 100, 50 the second record is returned: it beats the undated one, the
        // equal date does not replace it and 50 is earlier.
        const auto kept = latest->lastUpdated();
        const auto candidate = record->lastUpdated();
        // Only a strictly later date replaces the kept record: the first of equal dates wins.
        if (candidate && (!kept || kept->timeIntervalSince1970() < candidate->timeIntervalSince1970()))
            latest = record;
    }
    return latest;
}

// ---- Finish ----

void ContextInstallerManager::finishInstallOnceAuthenticatedWithNavigationController(
    const std::shared_ptr<platform::UINavigationController>& navigationController, Progress progress,
    FetchCompletion completion) {
    auto done = [completion](bool success, std::optional<InstallResult> result) {
        onMain([completion, success, result = std::move(result)] {
            if (completion) completion(success, result);
        });
    };
    progress = progressOnMain(std::move(progress));
    // Both the flag and a file are needed; the path itself is not used here. A restored backup
    // goes before a fetched store, so with both present only the backup is handled in this call.
    if (hasImportedABackup_ && backupFile_) return finishImportBackup(std::move(progress), std::move(done));
    // The fetch was done earlier and counts as the first half, so this call reports from 0.5 on.
    if (firstStepDone_) return finishFetchedStore(asStep(std::move(progress), 2, 2), std::move(done));

    // A successful fetch sets firstStepDone_, so the call made from the completion takes the
    // branch above and the method enters itself only once. The fetch reports 0 to 0.5 and the
    // second call is given the other half.
    auto self = shared_from_this();
    createContextAndFetchDataWithNavigationController(
        navigationController, asStep(progress, 1, 2),
        [self, navigationController, progress, done](bool success, std::optional<InstallResult> result) {
            if (!success) return done(false, std::move(result));
            self->finishInstallOnceAuthenticatedWithNavigationController(navigationController,
                                                                         asStep(progress, 2, 2), done);
        });
}

void ContextInstallerManager::finishImportBackup(Progress progress, FetchCompletion completion) {
    auto self = shared_from_this();
    // Set before the append starts, so that the destructor removes the folder if no append
    // succeeds.
    restoreFolderPending_ = true;
    backupAppender_(asStep(progress, 1, 2), [self, progress, completion](bool appended) {
        onMain([self, progress, completion, appended] {
            // hasImportedABackup_ stays set on this path, so calling the finish again repeats the
            // append.
            if (!appended) {
                // The restored backup stays for another try.
                ErrorManagement::displayCriticalErrorMessage(std::string(kAppendFailedMessage));
                return completion(false, errorResult(platform::NSLocalizedString(kAppendFailedText)));
            }
            // Folder and flag are cleared as soon as the data is in the vault, before the
            // thumbnails. If drawing them fails, another finish does not append the same backup a
            // second time.
            self->removeRestoreFolder();
            self->hasImportedABackup_ = false;
            // The outcome of the drawing becomes the outcome of the installation, and a NO from
            // here carries no error text. The progress made by asStep is never empty and needs no
            // test.
            self->thumbnails_->generateMissingThumbnails(
                [progress = asStep(progress, 2, 2)](double fraction) { progress(static_cast<float>(fraction)); },
                [completion](bool drawn) { onMain([completion, drawn] { completion(drawn, std::nullopt); }); });
        });
    });
}

void ContextInstallerManager::finishFetchedStore(Progress progress, FetchCompletion completion) {
    auto store = context_;
    if (!store) return completion(false, errorResult(platform::NSLocalizedString(kNoLocalStoreText)));
    // Record files not yet listed are added first, so that the import below sees their keys too.
    Keys::addMissingContextKeyFilesIntoDBWithCompletion(*store, nullptr);
    auto records = Keys::contextKeys(*store);
    // A store without key records has nothing to take over and goes straight on to the categories.
    if (records && !records->empty()) {
        // The import needs the passcode with its type, which have to open the store's records, and
        // the master key of the open vault. If one is missing it is not tried.
        MasterKeyManagement::Key vaultKey = Vault::app()->masterKeys()->masterKey();
        if (!password_ || !passwordType_ || !vaultKey || vaultKey->empty()) {
            DDLogError("the keys of {} cannot be imported: no passcode or no open vault", store->name());
            return completion(false, errorResult(platform::NSLocalizedString(kNoKeyOpenedText)));
        }
        // Stays empty if the import never calls back, which counts as a failure below. The
        // callback writes to this local by reference, so it has to run before the import call
        // returns.
        std::optional<bool> imported;
        Keys::importContextKeysMatchingPassword(store, *password_, *passwordType_, vaultKey->span(),
                                                [&imported](bool success, auto) { imported = success; });
        if (!imported || !*imported) {
            // No record opened with the passcode, or the keys could not be saved.
            DDLogError("no key of {} was imported", store->name());
            return completion(false, errorResult(platform::NSLocalizedString(kNoKeyOpenedText)));
        }
    }
    // Reached only when the keys were imported or there were none, so a store whose keys did not
    // open gets no new categories.
    if (!preventDefaultCategoryCreation_) store->initDefaultCategory();
    thumbnails_->generateMissingThumbnails(
        [progress](double fraction) {
            if (progress) progress(static_cast<float>(fraction));
        },
        [completion](bool drawn) { onMain([completion, drawn] { completion(drawn, std::nullopt); }); });
}

void ContextInstallerManager::removeRestoreFolder() {
    // Cleared whatever the removal gives, so the destructor does not try a second time.
    restoreFolderPending_ = false;
    const std::filesystem::path folder = EncFileManagement::dirTemp() / EncFileManagement::kRestoreFolderName;
    Vault::app()->files()->removeFileWithErrorManagementAtPath(folder);
}

}  // namespace kestrin
