#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "sharing/SharingAvailableTimeManagerObject.h"

namespace platform {
class NSUserDefaults;
}

namespace kestrin {

// The periods a share can stay available, and the current one, kept in the
// user default "sharingAvailable" (minutes; absent or 0 reads as 1440). The
// list is made afresh on every call, so its texts follow the language.
// Main thread.
class SharingAvailableTimeManager {
public:
    static constexpr int64_t kDefaultMinutes = 1440;

    explicit SharingAvailableTimeManager(std::shared_ptr<platform::NSUserDefaults> defaults);

    // The six periods of the medium time list: 10, 30, 60, 1440, 4320, 10080 minutes.
    std::vector<SharingAvailableTimeManagerObject> availableValues() const;
    // The period of the stored minutes; none when they match no period.
    std::optional<SharingAvailableTimeManagerObject> currentSharingAvailableTimeManagerObject() const;
    // Stores the period's minutes as an integer and flushes the defaults.
    void setCurrentSharingAvailableTimeManagerObject(const SharingAvailableTimeManagerObject& period) const;

private:
    std::shared_ptr<platform::NSUserDefaults> defaults_;
};

}  // namespace kestrin
