#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"
#include "sync/icloud-dropbox/CoordinationConsumer.h"

namespace kestrin {

class CoordinationManager;

// Brings app-folder changes into a store: folders are made, files
// downloaded (streamed into place atomically, then given the app folder's
// modified time; a revision that must not replace the store's file is
// refused, see DbxRevisionReader) or removed, and the store's database
// follows on the main queue, which then hears "REFRESH_DB" (unless a full
// synchronisation runs, which posts it once at its end). Paths from the app
// folder must lie below the store's directory. Runs on the hub's queue.
class RemoteCoordinationConsumer : public CoordinationConsumer {
public:
    static constexpr const char* kErrorDomain = "Dropbox";

    // success, the file in the store's directory, the error
    using Completion = std::function<void(bool, std::optional<std::filesystem::path>, std::optional<platform::Error>)>;

    explicit RemoteCoordinationConsumer(std::weak_ptr<CoordinationManager> hub) : hub_(std::move(hub)) {}
    void onNotifyEvent(int event, const std::shared_ptr<VqFileInfo>& info) override;
    void onNotifyEvent(int event, const std::shared_ptr<VqFileInfo>& info, const Completion& completion);

    void create(const std::shared_ptr<VqFileInfo>& info, const Completion& completion);
    void modify(const std::shared_ptr<VqFileInfo>& info, const Completion& completion);
    void remove(const std::shared_ptr<VqFileInfo>& info, const Completion& completion);

private:
    void download(const std::shared_ptr<VqFileInfo>& info, const std::filesystem::path& url, const Completion& completion);
    std::weak_ptr<CoordinationManager> hub_;
};

}  // namespace kestrin
