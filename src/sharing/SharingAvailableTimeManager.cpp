/*
 * Turns the time picker's entries into share periods and finds the stored choice among them. The
 * choice is kept only as a number of minutes, so reading it back means building the list again and
 * searching it. Building the list and storing a choice both assert the main queue.
 */
#include "sharing/SharingAvailableTimeManager.h"

#include <cstdlib>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "settings/SettingsKeys.h"
#include "settings/TimePickerModel.h"
#include "store/EncFileManagement.h"

namespace kestrin {

namespace {

// Fills the first "%@" only; a format without one comes back unchanged.
std::string filled(std::string format, const std::string& value) {
    const auto at = format.find("%@");
    if (at != std::string::npos) format.replace(at, 2, value);
    return format;
}

}  // namespace

SharingAvailableTimeManager::SharingAvailableTimeManager(std::shared_ptr<platform::NSUserDefaults> defaults)
    : defaults_(std::move(defaults)) {}

std::vector<SharingAvailableTimeManagerObject> SharingAvailableTimeManager::availableValues() const {
    platform::assertMainQueue();
    std::vector<SharingAvailableTimeManagerObject> periods;
    for (const auto& entry : TimePickerModel::timePickerMediumPeriodWithNever(false, false)) {
        const auto* minutes = entry[kTimeEntryTimeKey].string();
        const auto* title = entry[kTimeEntryDescriptionKey].string();
        // An entry lacking either text is left out, so no period is made without a title or a
        // length.
        if (!minutes || !title) continue;
        periods.push_back(SharingAvailableTimeManagerObject::itemWithTileDescSumaryAvailablePeriod(
            *title, std::nullopt, filled(platform::NSLocalizedString("For %@"), *title),
            std::atoll(minutes->c_str())));
    }
    return periods;
}

std::optional<SharingAvailableTimeManagerObject> SharingAvailableTimeManager::currentSharingAvailableTimeManagerObject()
    const {
    int64_t minutes = defaults_->integerForKey(kSharingAvailableKey);
    if (minutes == 0) minutes = kDefaultMinutes;
    // Only an exact match counts: stored minutes of 45 lie between two periods and give none.
    for (auto& period : availableValues())
        if (period.availablePeriod == minutes) return period;
    return std::nullopt;
}

void SharingAvailableTimeManager::setCurrentSharingAvailableTimeManagerObject(
    const SharingAvailableTimeManagerObject& period) const {
    platform::assertMainQueue();
    defaults_->setInteger(period.availablePeriod, kSharingAvailableKey);
    defaults_->synchronize();
    EncFileManagement::persistAppPreferences();
}

}  // namespace kestrin
