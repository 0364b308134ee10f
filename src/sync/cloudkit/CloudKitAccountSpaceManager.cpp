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
    return slot.presenter;
}

}  // namespace

CloudKitAccountSpaceManager::CloudKitAccountSpaceManager(platform::NSNotificationCenter& center) : center_(center) {}

platform::NSNotificationCenter& CloudKitAccountSpaceManager::defaultCenter() {
    return platform::NSNotificationCenter::defaultCenter();
}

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

void CloudKitAccountSpaceManager::showItemTooBigAlert() {
    if (tooBigWarningShown_) return;
    const auto presenter = installedPresenter();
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

void CloudKitAccountSpaceManager::accountIsFull() {
    platform::assertMainQueue();
    sharedInstance()->storageIsFull();
}

void CloudKitAccountSpaceManager::accountHasNowFreeSpace() {
    platform::assertMainQueue();
    sharedInstance()->storageIsFree();
}

bool CloudKitAccountSpaceManager::isAccountFull() {
    platform::assertMainQueue();
    return sharedInstance()->accountIsFull_;
}

void CloudKitAccountSpaceManager::storageIsFull() {
    const bool changed = !accountIsFull_;
    accountIsFull_ = true;
    if (!alertAlreadyDisplayed_) {
        const auto presenter = installedPresenter();
        // Remembered only once on screen: a warning nobody saw is shown by the next quota error.
        alertAlreadyDisplayed_ = presenter && presenter(platform::NSLocalizedString(kNotEnoughStorageTitle),
                                                        platform::NSLocalizedString(kNotEnoughStorageMessage),
                                                        platform::NSLocalizedString(kOKTitle), {});
        if (!alertAlreadyDisplayed_) DDLogWarn("{}", kNotEnoughStorageMessage);
    }
    if (changed) center_.postNotificationName(kAccountSpaceUpdateNotification);
}

void CloudKitAccountSpaceManager::storageIsFree() {
    const bool wasFull = accountIsFull_;
    accountIsFull_ = false;
    alertAlreadyDisplayed_ = false;
    // Posted after the change, so that a screen refreshing on it reads the free state.
    if (wasFull) center_.postNotificationName(kAccountSpaceUpdateNotification);
}

}  // namespace kestrin
