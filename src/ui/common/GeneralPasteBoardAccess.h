#pragma once

#include "settings/PasteBoardAccess.h"

namespace kestrin {

// The pasteboard manager's access to the platform: the toolkit's general
// pasteboard and the application's did-enter-background, did-become-active
// and will-terminate notifications. Main thread only.
class GeneralPasteBoardAccess : public PasteBoardAccess {
public:
    void setString(const std::string& text) override;
    int64_t changeCount() const override;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observeApplicationEvents(
        ApplicationEvents events) override;
};

}  // namespace kestrin
