#pragma once

#include <memory>

namespace platform {
class UIViewController;
}

namespace kestrin {

// What the app has to say after an unlock once nothing waits for import:
// the due automatic backup, the maker's messages and the welcomes. Main
// thread.
class StartUpMessages {
public:
    virtual ~StartUpMessages() = default;

    virtual void promptStartUpMessages(const std::shared_ptr<platform::UIViewController>& controller) = 0;

    // The app's own: the messages manager, starting due backups through the
    // backup screens.
    static std::shared_ptr<StartUpMessages> makeForApp();
};

}  // namespace kestrin
