/*
 * Decides when the user is told about CloudKit space and hands the texts to a presenter that the
 * app installs. The warning state lives in the shared instance, while the presenter sits in its
 * own slot behind a mutex, so a reset of the instance leaves the presenter installed.
 * accountIsFull and accountHasNowFreeSpace work as a pair: the first warns and posts once, the
 * second re-arms it.
 */
#include "sync/cloudkit/CloudKitAccountSpaceManager.h"

#include <mutex>
#include <utility>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Singleton.h"
#include "platform/log/DDLog.h"
#include "sync/cloudkit/SyncSingletons.h"

namespace kestrin {

namespace {

platform::Singleton<CloudKitAccountSpaceManager>& shared() {
    static platform::Singleton<CloudKitAccountSpaceManager> manager(&SyncSingletons::group());
    return manager;
}

struct PresenterSlot {
    std::mutex mutex;
    CloudKitAccountSpaceManager::WarningPresenter presenter;
};

PresenterSlot& presenterSlot() {
    static PresenterSlot slot;
    return slot;
}

CloudKitAccountSpaceManager::WarningPresenter installedPresenter() {
    auto& slot = presenterSlot();
    std::lock_guard lock(slot.mutex);
    // Returns a copy, so the presenter runs after the lock is released; a presenter that called
    // setWarningPresenter would otherwise block on this non-recursive mutex.
    return slot.presenter;
}

}  // namespace

std::shared_ptr<CloudKitAccountSpaceManager> CloudKitAccountSpaceManager::sharedInstance() { return shared().get(); }

void CloudKitAccountSpaceManager::resetSharedInstance() { shared().reset(); }

void CloudKitAccountSpaceManager::setWarningPresenter(WarningPresenter presenter) {
    auto& slot = presenterSlot();
    std::lock_guard lock(slot.mutex);
    slot.presenter = std::move(presenter);
}

void CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit() {
    platform::assertMainQueue();
    sharedInstance()->showItemTooBigAlert();
}

void CloudKitAccountSpaceManager::accountIsFull() {
    platform::assertMainQueue();
    auto self = sharedInstance();
    self->accountIsFull_ = true;
    // The full state is already recorded at this point, so isAccountFull stays right on repeated
    // calls, which neither warn nor post again.
    if (self->alertAlreadyDisplayed_) return;
    self->alertAlreadyDisplayed_ = true;
    const auto presenter = installedPresenter();
    // A missing or refusing presenter only changes where the message goes: it is logged, the
    // notification is still posted, and the warning counts as given.
    if (!presenter || !presenter(platform::NSLocalizedString(kFullTitle), platform::NSLocalizedString(kFullMessage),
                                 platform::NSLocalizedString(kOKTitle), [] {}))
        DDLogWarn("{}", kFullMessage);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kSpaceUpdateNotification);
}

void CloudKitAccountSpaceManager::accountHasNowFreeSpace() {
    platform::assertMainQueue();
    auto self = sharedInstance();
    // Read before clearing, since only the change from full to free is posted.
    const bool wasFull = self->accountIsFull_;
    self->accountIsFull_ = false;
    self->alertAlreadyDisplayed_ = false;
    if (wasFull) platform::NSNotificationCenter::defaultCenter().postNotificationName(kSpaceUpdateNotification);
}

bool CloudKitAccountSpaceManager::isAccountFull() { return sharedInstance()->accountIsFull_; }

void CloudKitAccountSpaceManager::showItemTooBigAlert() {
    if (tooBigWarningShown_) return;
    const auto presenter = installedPresenter();
    // A weak pointer, so that a warning closed after the instance is gone touches nothing.
    std::weak_ptr<CloudKitAccountSpaceManager> weakSelf = weak_from_this();
    // Set before presenting: a presenter may close the warning at once.
    tooBigWarningShown_ = true;
    const bool shown = presenter && presenter(platform::NSLocalizedString(kTooBigTitle),
                                              platform::NSLocalizedString(kTooBigMessage),
                                              platform::NSLocalizedString(kOKTitle), [weakSelf] {
                                                  if (auto self = weakSelf.lock()) self->tooBigWarningShown_ = false;
                                              });
    if (!shown) {
        tooBigWarningShown_ = false;
        DDLogWarn("{}", kTooBigMessage);
    }
}

}  // namespace kestrin
