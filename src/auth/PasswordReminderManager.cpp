/*
 * Works out when the main passcode was last changed and when the next change is due, from the
 * stamp in the main password slot and an interval in the user defaults. The dates are computed
 * anew on each call, so observers are told by key path when to read again. A passcode notification
 * triggers the last-change path, while storing a new interval brackets the write with the
 * next-change path.
 */
#include "auth/PasswordReminderManager.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "common/NSDate+Utilities.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassMain.h"
#include "store/PasswordClassObject.h"

namespace kestrin {
namespace {

constexpr double kSecondsPerDay = 24 * 60 * 60;

std::shared_ptr<platform::NSUserDefaults> standardDefaults() { return platform::NSUserDefaults::standardUserDefaults(); }

std::optional<platform::Date> lastChangeDate() {
    const platform::Value stamp = PasswordClass::mainPassword()->getPasswordStamp();
    if (const platform::Date* date = stamp.date()) return *date;
    return std::nullopt;
}

}  // namespace

std::shared_ptr<PasswordReminderManager> PasswordReminderManager::sharedInstance() {
    static std::once_flag once;
    static std::shared_ptr<PasswordReminderManager> instance;
    std::call_once(once, [] {
        // The constructor is private, so std::make_shared cannot reach it and the object is made
        // with new. The observer is set up inside the same call_once, so no caller gets the
        // instance before it listens.
        instance = std::shared_ptr<PasswordReminderManager>(new PasswordReminderManager());
        instance->firstTimeInit();
    });
    return instance;
}

void PasswordReminderManager::firstTimeInit() {
    PasswordReminderManager* self = this;  // the shared instance lives as long as the process
    // The token is kept in a member because the observation lasts only as long as the token does.
    passwordTypeObserver_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        PasswordClassObject::kPasswordTypeChangedNotification, nullptr,
        [self](const platform::NSNotification&) { self->triggerChangeValueForKey(kLastChangeDateKeyPath); });
}

bool PasswordReminderManager::isRemindPasswordActivated() const {
    return standardDefaults()->objectForKey(kIsRemindPasswordActivatedKey).boolOr(false);
}

void PasswordReminderManager::setIsRemindPasswordActivated(bool on) {
    standardDefaults()->setBool(on, kIsRemindPasswordActivatedKey);
}

double PasswordReminderManager::passwordRemindTime() const {
    const platform::Value stored = standardDefaults()->objectForKey(PasswordClassMain::kPasswordChangeFrequencyKey);
    // A stored number that is negative or not finite gives the default at once; the text form is
    // tried only when the value is no number.
    if (auto number = stored.real()) return std::isfinite(*number) && *number >= 0 ? *number : kDefaultRemindDays;
    if (const std::string* text = stored.string()) {
        char* end = nullptr;
        const double days = std::strtod(text->c_str(), &end);
        // The whole text must be a number: "14" gives 14, while "14 days" stops at the space,
        // leaves `end` short of the terminator and falls through to 30.
        if (!text->empty() && end && *end == '\0' && std::isfinite(days) && days >= 0) return days;
    }
    return kDefaultRemindDays;
}

void PasswordReminderManager::setPasswordRemindTime(double days) {
    if (!std::isfinite(days) || days < 0) return;
    willChangeValueForKey(kNextChangeDateKeyPath);
    // The cast drops the fraction, so 7.9 is stored as 7 and 0.5 as 0.
    standardDefaults()->setInteger(static_cast<int64_t>(days), PasswordClassMain::kPasswordChangeFrequencyKey);
    didChangeValueForKey(kNextChangeDateKeyPath);
}

const std::vector<double>& PasswordReminderManager::availablePasswordReminderDurationDays() {
    static const std::vector<double> days = {1, 7, 14, 30, 90, 180};
    return days;
}

std::optional<size_t> PasswordReminderManager::passwordRemindTimeIndex() const {
    const auto& days = availablePasswordReminderDurationDays();
    const double current = passwordRemindTime();
    for (size_t i = 0; i < days.size(); ++i)
        if (days[i] == current) return i;
    return std::nullopt;
}

void PasswordReminderManager::setPasswordRemindTimeIndex(size_t index) {
    const auto& days = availablePasswordReminderDurationDays();
    if (index < days.size()) setPasswordRemindTime(days[index]);
}

std::optional<std::string> PasswordReminderManager::localizedDescriptionOfLastPasswordChangeDate() const {
    auto date = lastChangeDate();
    if (!date) return std::nullopt;
    return ::Utilities::longFormatDescription(*date);
}

std::optional<std::string> PasswordReminderManager::localizedDescriptionOfNextPasswordChangeDate() const {
    auto date = lastChangeDate();
    if (!date) return std::nullopt;
    // The setter stores whole days, but a value such as "7.5" already in the defaults is read as
    // 7.5; it counts here as 7 days, or 604800 seconds.
    const double wholeDays = std::floor(passwordRemindTime());
    return ::Utilities::longFormatDayOnly(date->dateByAddingTimeInterval(wholeDays * kSecondsPerDay));
}

}  // namespace kestrin
