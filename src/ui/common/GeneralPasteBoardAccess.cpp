/*
 * Passes text and the change count straight through to the general pasteboard, and turns a set of
 * optional handlers into notification observers. The observers are handed to the caller and not
 * kept here.
 */
#include "ui/common/GeneralPasteBoardAccess.h"

#include <utility>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIPasteboard.h"

namespace kestrin {

void GeneralPasteBoardAccess::setString(const std::string& text) {
    platform::UIPasteboard::generalPasteboard()->setString(text);
}

int64_t GeneralPasteBoardAccess::changeCount() const { return platform::UIPasteboard::generalPasteboard()->changeCount(); }

std::vector<std::shared_ptr<platform::NotificationObserver>> GeneralPasteBoardAccess::observeApplicationEvents(
    ApplicationEvents events) {
    auto& center = platform::NSNotificationCenter::defaultCenter();
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers;
    const auto observe = [&](const char* name, std::function<void()> handler) {
        // A missing handler gets no observer, as calling an empty function would throw. With only
        // willTerminate given, the list has one entry.
        if (!handler) return;
        // The null object means that the notification is taken from any sender.
        observers.push_back(center.addObserverForName(
            name, nullptr, [handler = std::move(handler)](const platform::NSNotification&) { handler(); }));
    };
    observe(platform::UIApplicationDidEnterBackgroundNotification, std::move(events.didEnterBackground));
    observe(platform::UIApplicationDidBecomeActiveNotification, std::move(events.didBecomeActive));
    observe(platform::UIApplicationWillTerminateNotification, std::move(events.willTerminate));
    return observers;
}

}  // namespace kestrin
