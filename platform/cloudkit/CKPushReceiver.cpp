#include "platform/cloudkit/CKPushReceiver.h"

#include "platform/cloudkit/CKContainer.h"
#include "platform/cloudkit/CKDeviceIdentity.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"

namespace platform {

std::shared_ptr<CKPushReceiver> CKPushReceiver::start(const std::string& containerIdentifier, Handler handler,
                                                      Error* error) {
    const auto folder = CKContainer::folderFor(containerIdentifier, error);
    if (!folder) return nullptr;
    const auto device = CKDeviceIdentity::current(error);
    if (!device) return nullptr;
    CKPushInbox inbox(CKPushInbox::folderOf(*folder, *device));
    if (!NSFileManager::createDirectoryAtPath(inbox.folder(), error)) return nullptr;
    auto receiver = std::make_shared<CKPushReceiver>(std::move(inbox), std::move(handler));
    receiver->watcher_ = FolderWatcher::watchFolder(receiver->inbox_.folder(), receiver, error);
    if (!receiver->watcher_) return nullptr;
    // What came while the app was not running.
    receiver->drain();
    return receiver;
}

CKPushReceiver::~CKPushReceiver() { stop(); }

void CKPushReceiver::stop() {
    if (watcher_) watcher_->stop();
}

void CKPushReceiver::folderDidChange(FolderWatcher&) { drain(); }

void CKPushReceiver::drain() {
    std::vector<Error> damaged;
    const auto payloads = inbox_.take(&damaged);
    for (const auto& error : damaged) {
        DDLogError("A damaged push was kept aside: {}", error.localizedDescription());
    }
    for (const auto& payload : payloads) {
        if (handler_) handler_(payload);
    }
}

}  // namespace platform
