#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "items/PropertyObservable.h"

namespace platform {
class NotificationObserver;
}

namespace kestrin {

// The password-change reminder: whether it is on, how many days apart, and
// the texts of the last and the next change of the main passcode. Keeps no
// state: every read goes to the user defaults and the main password slot.
// Announces "localizedDescriptionOfLastPasswordChangeDate" when a passcode is
// stored and "localizedDescriptionOfNextPasswordChangeDate" when the interval
// changes. Main thread.
class PasswordReminderManager : public PropertyObservable {
public:
    static constexpr const char* kIsRemindPasswordActivatedKey = "isRemindPasswordActivated";
    static constexpr double kDefaultRemindDays = 30;
    static constexpr const char* kLastChangeDateKeyPath = "localizedDescriptionOfLastPasswordChangeDate";
    static constexpr const char* kNextChangeDateKeyPath = "localizedDescriptionOfNextPasswordChangeDate";

    // The one instance, made on first use.
    static std::shared_ptr<PasswordReminderManager> sharedInstance();

    bool isRemindPasswordActivated() const;
    void setIsRemindPasswordActivated(bool on);
    // "passwordChangeFrequency" in days (a number or its text); 30 when absent
    // or unreadable.
    double passwordRemindTime() const;
    // Stores the whole number of days and announces the next-change text.
    void setPasswordRemindTime(double days);
    // The offered intervals in days: 1, 7, 14, 30, 90 and 180.
    static const std::vector<double>& availablePasswordReminderDurationDays();
    // The index of the interval in that list; nothing when it is not offered.
    std::optional<size_t> passwordRemindTimeIndex() const;
    // Sets the interval to the offered one at the index; an index out of the list changes nothing.
    void setPasswordRemindTimeIndex(size_t index);
    // The last change of the main passcode (long format), nothing when none is stored.
    std::optional<std::string> localizedDescriptionOfLastPasswordChangeDate() const;
    // That date plus the interval's whole days (day only), nothing when none is stored.
    std::optional<std::string> localizedDescriptionOfNextPasswordChangeDate() const;

private:
    PasswordReminderManager() = default;
    void firstTimeInit();

    std::shared_ptr<platform::NotificationObserver> passwordTypeObserver_;
};

}  // namespace kestrin
