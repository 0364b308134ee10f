#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIViewController;
}

namespace kestrin {

// The alerts of the unlock screens: a title, a message and one localised "OK"
// action without handler, made by the app's common alert component. These are
// the one place where the unlock screens show an alert. Main thread.
class AuthAlerts {
public:
    // Presented by `presenter`; nothing when it is null.
    static void showAlert(const std::shared_ptr<platform::UIViewController>& presenter,
                          const std::optional<std::string>& title, const std::string& message);
    // Presented by the top view controller of the key window; without one it is
    // logged, not shown.
    static void showAlertOnTopController(const std::optional<std::string>& title, const std::string& message);
};

}  // namespace kestrin
