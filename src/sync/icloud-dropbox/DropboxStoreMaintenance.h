#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrin {

class DropBoxContextObject;

// The troubleshooting work on the Dropbox store of the linked account: the
// size of its local files, the rebuild of its local copy from the app folder
// and the reset that deletes its categories here and in Dropbox. Each
// operation needs the store started (linked, connected, its file manager and
// its hub of file events made); otherwise it does nothing and says so. The
// rebuild keeps the account linked and removes nothing while a change of
// the store still waits to be sent. Completions run on the main queue, with
// the user's text of what went wrong. Main thread.
class DropboxStoreMaintenance {
public:
    static constexpr const char* kNoStartedStoreMessage =
        "Dropbox is not linked or its storage is not started. Nothing was changed.";
    static constexpr const char* kChangesWaitingMessage =
        "Some changes are still waiting to be sent to Dropbox, so nothing was removed. Try again once they are sent.";
    static constexpr const char* kUnreachableMessage = "Dropbox cannot be reached (%@), so nothing was removed.";
    static constexpr const char* kRebuildFailedMessage = "The Dropbox storage could not be fetched again: %@";
    static constexpr const char* kResetFailedMessage = "Some categories could not be deleted.";

    using StoreLookup = std::function<std::shared_ptr<DropBoxContextObject>()>;
    using Outcome = std::function<void(bool success, const std::optional<std::string>& failure)>;
    using Progress = std::function<void(double)>;

    // `linkedStore` answers the Dropbox store of the linked account, or none.
    explicit DropboxStoreMaintenance(StoreLookup linkedStore);
    // The open store whose account is the linked one (the app's lookup).
    static std::shared_ptr<DropBoxContextObject> currentlyLinkedStore();

    // The store when it is started; none otherwise.
    std::shared_ptr<DropBoxContextObject> startedStore() const;

    // The size text of everything below the store's root folder, summed on a
    // background queue; none without a store or root folder.
    void computeLocalSize(std::function<void(std::optional<std::string>)> completion) const;

    // Removes the local copy of the store's tree and fetches it again from
    // the app folder, reporting progress from 0 to 1. Nothing is removed
    // while a change waits to be sent (an upload to try again, or a file
    // here never mirrored) or while the app folder cannot be listed.
    void rebuildCache(Progress progress, Outcome completion) const;
    // Deletes every category of the store, each deletion sent to Dropbox.
    void reset(Outcome completion) const;

private:
    StoreLookup linkedStore_;
};

}  // namespace kestrin
