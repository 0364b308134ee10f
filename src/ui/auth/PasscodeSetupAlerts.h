#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIAlertController;
}

namespace kestrin {

// The two questions every passcode set-up flow asks at its end: whether to
// define security questions, and whether to use Touch ID. Each answer runs
// its block after the alert closed. Main thread.
class PasscodeSetupAlerts {
public:
    // "Define secret questions", buttons "No" (cancel) and "Yes".
    static std::shared_ptr<platform::UIAlertController> defineQuestionsAlert(std::function<void()> no,
                                                                            std::function<void()> yes);
    // "Touch ID", buttons "No" (cancel) and "Yes".
    static std::shared_ptr<platform::UIAlertController> touchIDAlert(std::function<void()> no,
                                                                    std::function<void()> yes);
    // The same alert, applied: "Yes" switches Touch ID on with the passcode
    // `password` gives at that moment (off when it gives none), "No" switches
    // it off; then `done` runs.
    static std::shared_ptr<platform::UIAlertController> touchIDOfferAlert(
        std::function<std::optional<std::string>()> password, std::function<void()> done);
};

}  // namespace kestrin
