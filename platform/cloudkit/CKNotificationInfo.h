#pragma once

#include <optional>
#include <string>

namespace platform {

// What a push of a subscription carries to be shown: an alert body and a
// sound name (empty for a silent push).
struct CKNotificationInfo {
    std::optional<std::string> alertBody;
    std::optional<std::string> soundName;

    bool operator==(const CKNotificationInfo&) const = default;
};

}  // namespace platform
