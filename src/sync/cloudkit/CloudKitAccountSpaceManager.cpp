#include "sync/cloudkit/CloudKitAccountSpaceManager.h"

#include <mutex>

#include "ZMExtensions/UIWindow+Extensions.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/Singleton.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "sync/cloudkit/SyncSingletons.h"

namespace kestrin {

namespace {

platform::Singleton<CloudKitAccountSpaceManager>& shared() {
    static platform::Singleton<CloudKitAccountSpaceManager> manager(&SyncSingletons::group());
    return manager;
}

}  // namespace

std::shared_ptr<CloudKitAccountSpaceManager> CloudKitAccountSpaceManager::sharedInstance() { return shared().get(); }

void CloudKitAccountSpaceManager::resetSharedInstance() { shared().reset(); }

void CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit() {
    platform::assertMainQueue();
    sharedInstance()->showItemTooBigAlert();
}

void CloudKitAccountSpaceManager::showItemTooBigAlert() {
    if (alertView_) return;
    auto top = zm::topViewController();
    if (!top) {
        DDLogWarn("{}", kTooBigMessage);
        return;
    }
    auto alert = platform::UIAlertController::alertControllerWithTitle(platform::NSLocalizedString(kTooBigTitle),
                                                                       platform::NSLocalizedString(kTooBigMessage),
                                                                       platform::UIAlertControllerStyle::Alert);
    std::weak_ptr<CloudKitAccountSpaceManager> weakSelf = weak_from_this();
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString(kOKTitle),
                                                              platform::UIAlertActionStyle::Cancel,
                                                              [weakSelf](platform::UIAlertAction&) {
                                                                  if (auto self = weakSelf.lock())
                                                                      self->alertView_.reset();
                                                              }));
    alertView_ = alert;
    top->presentViewController(alert, true);
}

}  // namespace kestrin
