/*
 * Compares pasteboard change counts to decide whether the content came from the app, and replaces
 * that content after a delay. Becoming active records the enter count and cancels the timer;
 * entering the background records the exit count, remembers a rise as the app's own copy and, with
 * the option on, starts the timer. When the timer fires, the option and the origin of the content
 * are tested again before a write. The delay and the switch are read from the user defaults at
 * each use, while the counts live only in memory.
 */
#include "settings/PasteBaordManager.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "settings/NSUserDefaults+util.h"
#include "settings/PasteBoardAccess.h"
#include "settings/PasteBoardManagerItemIOS.h"
#include "settings/SettingsKeys.h"
#include "settings/TimePickerModel.h"

namespace kestrin {

namespace {

// The notice that replaces the app's copy.
constexpr const char* kClearedNotice =
    "Pasteboard content has been secured by Kestrin. You can change behavior by going into "
    "Settings->Security Options->Clipboard";

// The access is kept beside the manager so that it can be installed before the manager exists and
// is still there after resetSharedInstance.
struct SharedSlot {
    std::mutex mutex;
    std::shared_ptr<PasteBaordManager> manager;
    std::shared_ptr<PasteBoardAccess> access;
};

SharedSlot& shared() {
    static SharedSlot slot;
    return slot;
}

std::string afterLabel(const std::string& label) {
    std::string text = platform::NSLocalizedString("After %@");
    const auto at = text.find("%@");
    // The label "30 seconds" gives "After 30 seconds". A translation without the marker is
    // returned unchanged.
    if (at != std::string::npos) text.replace(at, 2, label);
    return text;
}

}  // namespace

PasteBaordManager::PasteBaordManager(std::shared_ptr<PasteBoardAccess> access) : access_(std::move(access)) {}

PasteBaordManager::~PasteBaordManager() {
    if (timer_) timer_->invalidate();
}

std::shared_ptr<PasteBaordManager> PasteBaordManager::sharedInstance() {
    auto& slot = shared();
    std::lock_guard lock(slot.mutex);
    if (!slot.manager) {
        if (!slot.access) DDLogError("The pasteboard manager was made before the pasteboard access was installed");
        slot.manager = std::make_shared<PasteBaordManager>(slot.access);
        // Both steps need the finished object: weak_from_this() yields an empty pointer inside a
        // constructor. The counts are set before the events are observed, so a handler finds them
        // ready.
        slot.manager->reset();
        slot.manager->initNotification();
    }
    return slot.manager;
}

void PasteBaordManager::setPasteBoardAccess(std::shared_ptr<PasteBoardAccess> access) {
    auto& slot = shared();
    std::lock_guard lock(slot.mutex);
    // Only the slot changes: a manager that already exists keeps the access it was made with.
    slot.access = std::move(access);
}

void PasteBaordManager::resetSharedInstance() {
    // The manager is moved out under the lock and taken down after it, so its teardown does not
    // run with the mutex held.
    std::shared_ptr<PasteBaordManager> old;
    {
        auto& slot = shared();
        std::lock_guard lock(slot.mutex);
        old.swap(slot.manager);
    }
    if (old) {
        // Stopped explicitly, because another owner may still hold the old manager and keep it
        // from being destroyed.
        old->stopTimer();
        old->observers_.clear();
    }
}

void PasteBaordManager::initNotification() {
    if (!access_) return;
    // Handlers hold a weak pointer, so being registered does not keep the manager alive, and a
    // late event does nothing. The inner lambda copies it, since the local variable ends with this
    // call.
    std::weak_ptr<PasteBaordManager> weak = weak_from_this();
    const auto bind = [&weak](void (PasteBaordManager::*handler)()) {
        return [weak, handler] {
            if (auto self = weak.lock()) ((*self).*handler)();
        };
    };
    observers_ = access_->observeApplicationEvents({.didEnterBackground = bind(&PasteBaordManager::appBecomeInactive),
                                                    .didBecomeActive = bind(&PasteBaordManager::appBecomeActive),
                                                    .willTerminate = bind(&PasteBaordManager::appResign)});
}

void PasteBaordManager::setContentIntoPasteBoard(const std::string& text) {
    if (access_) access_->setString(text);
}

bool PasteBaordManager::isClearPasswordOptionActivated() const {
    return util::boolForKeyWithDefaultValue(kIsClearPasswordOptionActivatedKey, true);
}

void PasteBaordManager::setIsClearPasswordOptionActivated(bool activated) {
    platform::NSUserDefaults::standardUserDefaults()->setBool(activated, kIsClearPasswordOptionActivatedKey);
}

double PasteBaordManager::clearingPeriodInSecond() const {
    const auto stored = util::objectForKeyWithDefaultValue(kClearingPeriodInSecondKey, platform::Value(30.0));
    // A number is used as it is, and a text is read by its leading digits, so "120" gives 120.
    // Text without a number, or a value of another type, gives 0, which startTimer takes as the
    // shortest delay.
    if (const auto number = stored.real()) return *number;
    if (const auto* text = stored.string()) return static_cast<double>(std::atoll(text->c_str()));
    return 0;
}

void PasteBaordManager::setClearingPeriodInSecond(double seconds) {
    // 30.9 becomes 30. Infinity and NaN become 0, because converting them to an integer is
    // undefined.
    const double whole = std::isfinite(seconds) ? std::trunc(seconds) : 0;
    platform::NSUserDefaults::standardUserDefaults()->setInteger(static_cast<int64_t>(whole),
                                                                 kClearingPeriodInSecondKey);
}

platform::Value::Array PasteBaordManager::clipBoardTimeDurationAvailable() const {
    return TimePickerModel::timePickerShortPeriodWithNever(false, false);
}

std::vector<std::shared_ptr<PasteBoardManagerItemIOS>> PasteBaordManager::availableValuesForiOS() const {
    std::vector<std::shared_ptr<PasteBoardManagerItemIOS>> items;
    items.push_back(PasteBoardManagerItemIOS::itemWithTile("Immediately", "Clear the clipboard when I leave Kestrin",
                                                           "Immediately", true, 0));
    for (const auto& entry : clipBoardTimeDurationAvailable()) {
        const auto* fields = entry.dictionary();
        if (!fields) continue;
        const auto time = fields->find(kTimeEntryTimeKey);
        const auto label = fields->find(kTimeEntryDescriptionKey);
        if (time == fields->end() || label == fields->end() || !time->second.string() || !label->second.string()) {
            continue;
        }
        const long long seconds = std::atoll(time->second.string()->c_str());
        // The entry 0 is the "Immediately" option above.
        if (seconds < 1) continue;
        items.push_back(PasteBoardManagerItemIOS::itemWithTile(*label->second.string(), "",
                                                               afterLabel(*label->second.string()), true, seconds));
    }
    items.push_back(
        PasteBoardManagerItemIOS::itemWithTile("Never", "Warning: this is not a secure option", "Never", false, 0));
    return items;
}

std::shared_ptr<PasteBoardManagerItemIOS> PasteBaordManager::currentPasteBoardItemIOS() const {
    const bool activated = isClearPasswordOptionActivated();
    const double period = clearingPeriodInSecond();
    for (const auto& item : availableValuesForiOS()) {
        // Both fields are needed: "Immediately" and "Never" share the period 0 and differ only in
        // the switch. A stored period of 45 matches no option.
        if (item->isActivated == activated && item->clearingPeriod == period) return item;
    }
    return nullptr;
}

void PasteBaordManager::setCurrentPasteBoardItemIOS(const PasteBoardManagerItemIOS& item) {
    setClearingPeriodInSecond(item.clearingPeriod);
    setIsClearPasswordOptionActivated(item.isActivated);
}

void PasteBaordManager::appBecomeActive() {
    // From here on, a count above this one points to a copy made during this visit. Stopping the
    // timer lets a copy survive when the user returns before the delay is over.
    pasteBoardCountAtEnterTime_ = pasteBoardCount();
    stopTimer();
}

void PasteBaordManager::appBecomeInactive() {
    pasteBoardCountAtExitTime_ = pasteBoardCount();
    // With an enter count of 10, one copy leads to an exit count of 11, and 11 is remembered. A
    // later visit without a copy leaves that value alone, so the earlier copy is still recognised
    // after several switches between apps.
    if (pasteBoardCountAtExitTime_ > pasteBoardCountAtEnterTime_) {
        lastKnownpasteBoardCountDoneInKestrin_ = pasteBoardCountAtExitTime_;
    }
    if (isClearPasswordOptionActivated()) startTimer();
}

void PasteBaordManager::appResign() {
    // The exit count must be recorded first, so that a copy made just before the end is
    // recognised. The content is then replaced directly instead of waiting for the timer.
    appBecomeInactive();
    clearPasteBoardContentIfAny();
}

void PasteBaordManager::startTimer() {
    stopTimer();
    const double period = clearingPeriodInSecond();
    // Written as a negation so that NaN is refused along with negative periods; a plain test for
    // less than 0 would let NaN through. The previous timer has already been stopped by then.
    if (!(period >= 0)) return;
    std::weak_ptr<PasteBaordManager> weak = weak_from_this();
    timer_ = platform::NSTimer::scheduledTimerWithTimeInterval(period, false, [weak](platform::NSTimer&) {
        if (auto self = weak.lock()) {
            // Dropped before the clearing, so observers of the posted notification already see
            // hasPendingClearing() as false.
            self->timer_.reset();
            self->clearPasteBoardContentIfAny();
        }
    });
}

void PasteBaordManager::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

bool PasteBaordManager::hasPendingClearing() const { return timer_ && timer_->isValid(); }

int64_t PasteBaordManager::pasteBoardCount() const { return access_ ? access_->changeCount() : 0; }

bool PasteBaordManager::isCurrentPasteBoardContentFromKestrin() const {
    const int64_t current = pasteBoardCount();
    const int64_t enter = pasteBoardCountAtEnterTime_;
    const int64_t exit = pasteBoardCountAtExitTime_;
    // Covers a copy noted at an earlier exit, even if the enter count has since caught up with it.
    if (current == lastKnownpasteBoardCountDoneInKestrin_) return true;
    // The exit count is the older one, or still -1 because the app has not left yet. With enter at
    // 10 and exit at -1, a current count of 11 is a copy made in this visit.
    if (exit < enter) return current > enter;
    // The app left after a copy, so the content is its own only while the count stands still: with
    // exit at 11, a count of 12 means that something else was written since.
    if (exit > enter) return current == exit;
    // Equal counts mean that nothing was written between the two events.
    return false;
}

void PasteBaordManager::clearPasteBoard() { setContentIntoPasteBoard(std::string()); }

void PasteBaordManager::clearPasteBoardContentIfAny() {
    platform::assertMainQueue();
    // Tested at the moment of clearing, since the option may have been switched off or another app
    // may have copied something during the delay.
    if (!isClearPasswordOptionActivated() || !isCurrentPasteBoardContentFromKestrin()) return;
    // These writes move the change count past the remembered one, which is why the notice is not
    // taken for the app's copy on a second call.
    clearPasteBoard();
    setContentIntoPasteBoard(platform::NSLocalizedString(kClearedNotice));
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kPasteBoardClearedNotification);
}

void PasteBaordManager::reset() {
    // The value -1 lies below real change counts, so no content matches the last-known count, and
    // the comparison with the enter count takes the foreground branch until the first exit.
    pasteBoardCountAtExitTime_ = -1;
    lastKnownpasteBoardCountDoneInKestrin_ = -1;
    // Content that is already on the pasteboard at this point does not count as the app's own,
    // because only a higher count does.
    pasteBoardCountAtEnterTime_ = pasteBoardCount();
}

}  // namespace kestrin
