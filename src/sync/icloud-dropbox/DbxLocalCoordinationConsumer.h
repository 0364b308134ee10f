#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/dropbox/DropboxEntry.h"
#include "sync/icloud-dropbox/CoordinationConsumer.h"

namespace kestrin {

class CoordinationManager;
class LocalFileInfo;

// Sends a store's file changes to the app folder: folders are created,
// files created or written (streamed, then the local file takes the app
// folder's modified time so that both compare equal), deletions made. A
// change to a file that the app folder lacks is a creation. An upload that
// fails (a full account included) stays on the hub's list of failed uploads
// and is reported; a full account also shows the "Warning" alert, once per
// failed upload. Runs on the hub's queue.
class DbxLocalCoordinationConsumer : public CoordinationConsumer {
public:
    static constexpr const char* kFullSpaceTitle = "Warning";
    static constexpr const char* kFullSpaceMessage =
        "Your Dropbox space is full.\nThe synchronization will start again if you free some space on your account.";
    // How long a file already open is tried again, and the newer-version wait.
    static constexpr double kOpenRetrySeconds = 30;

    // Shows the full-space alert (registered by the screens; called on the main queue).
    static void setFullSpaceAlertPresenter(std::function<void()> presenter);

    explicit DbxLocalCoordinationConsumer(std::weak_ptr<CoordinationManager> hub) : hub_(std::move(hub)) {}
    void onNotifyEvent(int event, const std::shared_ptr<VqFileInfo>& info) override;

    void create(const std::shared_ptr<VqFileInfo>& info);
    void createDirectory(const platform::DropboxPath& path);
    void createFile(const std::shared_ptr<VqFileInfo>& info);
    void modify(const std::shared_ptr<VqFileInfo>& info);
    void remove(const std::shared_ptr<VqFileInfo>& info);
    static void displayAlertDropboxFull();

private:
    std::optional<platform::DropboxPath> clientPath(const std::shared_ptr<VqFileInfo>& info) const;
    void upload(const std::shared_ptr<VqFileInfo>& info, bool create);
    // After an upload kept as a conflicted copy: the local file holds the
    // app folder's current version, which the store reloads.
    static void tookCurrentVersion(CoordinationManager& hub, const std::filesystem::path& local,
                                   const platform::DropboxEntry& current);
    std::weak_ptr<CoordinationManager> hub_;
};

}  // namespace kestrin
