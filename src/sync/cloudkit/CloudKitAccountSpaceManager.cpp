#include "sync/cloudkit/CloudKitAccountSpaceManager.h"

#include <mutex>

#include "ZMExtensions/UIWindow+Extensions.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"

namespace kestrin {

namespace {

std::mutex instanceMutex;
std::shared_ptr<CloudKitAccountSpaceManager>& instance() {
    static std::shared_ptr<CloudKitAccountSpaceManager> shared;
    return shared;
}

}  // namespace

std::shared_ptr<CloudKitAccountSpaceManager> CloudKitAccountSpaceManager::sharedInstance() {
    std::lock_guard lock(instanceMutex);
    if (!instance()) instance() = std::make_shared<CloudKitAccountSpaceManager>();
    return instance();
}

void CloudKitAccountSpaceManager::resetSharedInstance() {
    std::lock_guard lock(instanceMutex);
    instance().reset();
}

void CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit() { sharedInstance()->showItemTooBigAlert(); }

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
