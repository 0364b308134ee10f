#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIViewController;
}

namespace kestrin {

// The alert the install screens show when a step failed: no title, the
// message (which may be empty), "Try again" (default style) and "Cancel"
// (cancel style), both localised. Main thread.
class InstallTryAgainAlert {
public:
    static constexpr const char* kTryAgainTitle = "Try again";
    static constexpr const char* kCancelTitle = "Cancel";

    // Presented animated by the controller (or what it presents on top).
    static void present(const std::shared_ptr<platform::UIViewController>& presenter,
                        const std::optional<std::string>& message, std::function<void()> tryAgain,
                        std::function<void()> cancel);
};

}  // namespace kestrin
