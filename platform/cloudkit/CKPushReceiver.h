#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/cloudkit/CKPushInbox.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FolderWatcher.h"
#include "platform/foundation/Value.h"

namespace platform {

// Hands the pushes left for this device to the app: at start the ones that
// came while it was not running, then each new one as its file appears
// (a kernel watch of the device's inbox), in the order they were sent, on
// the run loop of the thread that started it (the main thread). Damaged
// payload files are moved aside and logged. Stops when told or destroyed;
// a stopped receiver hands over nothing more and lets go of its kernel watch
// at once, of the watch's descriptor when it goes.
class CKPushReceiver : public FolderWatcherDelegate, public std::enable_shared_from_this<CKPushReceiver> {
public:
    using Handler = std::function<void(const Value& payload)>;

    // Starts for the container of that identifier and the signed-in
    // account; empty with the error when none is signed in or the inbox
    // cannot be watched.
    static std::shared_ptr<CKPushReceiver> start(const std::string& containerIdentifier, Handler handler,
                                                 Error* error = nullptr);

    CKPushReceiver(CKPushInbox inbox, Handler handler) : inbox_(std::move(inbox)), handler_(std::move(handler)) {}
    ~CKPushReceiver() override;
    void stop();

    void folderDidChange(FolderWatcher& watcher) override;

private:
    void drain();

    CKPushInbox inbox_;
    Handler handler_;
    std::shared_ptr<FolderWatcher> watcher_;
};

}  // namespace platform
