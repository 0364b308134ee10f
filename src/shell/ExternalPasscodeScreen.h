#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class UIViewController;
}

namespace kestrin {

class ContextKey;
class ContextObject;

// The screen that asks for the passcode another device set up for a
// synchronised store and imports that device's keys ("SynchronizedAuthentication"
// of "LoginControllersStoryboard"). The app's composition registers how it
// is made; while none is registered none can be made and the install screens say so.
// The screen never dismisses itself: the one that presented it does. Main thread.
class ExternalPasscodeScreen {
public:
    struct Request {
        std::shared_ptr<ContextObject> contextToAuthenticate;
        std::shared_ptr<ContextKey> keyToAuthenticate;
        bool isFirstTimeAuthentication = false;
        bool isDarkMode = true;
        // The passcode was accepted: whether the keys were imported, the passcode and its type.
        std::function<void(bool keysImported, const std::string& password, const std::string& passwordType)>
            didAuthenticate;
        std::function<void()> didCancel;
    };
    using Factory = std::function<std::shared_ptr<platform::UIViewController>(const Request&)>;

    static void setFactory(Factory factory);
    // The screen (a navigation controller) for the request; none while no factory is registered.
    static std::shared_ptr<platform::UIViewController> make(const Request& request);
    // Makes the screen for the default synchronisation store and presents it
    // from the controller (form sheet, cover vertical, animated). None (logged)
    // when no screen can be made.
    static std::shared_ptr<platform::UIViewController> present(platform::UIViewController& presenter,
                                                               Request request);
    // Dismisses a presented screen (animated), then runs `then`; at once when
    // it is not presented.
    static void dismiss(const std::shared_ptr<platform::UIViewController>& screen, std::function<void()> then);
};

}  // namespace kestrin
