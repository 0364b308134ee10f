#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"

namespace kestrin {

// What the pasteboard manager needs of the platform: the general pasteboard
// and the application's moves between the foreground and the background. The
// screen components give the app's; the manager reaches neither by itself.
class PasteBoardAccess {
public:
    // What the manager runs on the application's events (main thread).
    struct ApplicationEvents {
        std::function<void()> didEnterBackground;
        std::function<void()> didBecomeActive;
        std::function<void()> willTerminate;
    };

    virtual ~PasteBoardAccess() = default;

    // Replaces the general pasteboard's content with the text, as plain text.
    virtual void setString(const std::string& text) = 0;
    // The general pasteboard's change count, which goes up on every change.
    virtual int64_t changeCount() const = 0;
    // Runs the handlers on the application's events until the returned
    // observers are released.
    virtual std::vector<std::shared_ptr<platform::NotificationObserver>> observeApplicationEvents(
        ApplicationEvents events) = 0;
};

}  // namespace kestrin
