#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class UIAlertController;
class UIProgressView;
}  // namespace platform

namespace kestrin {

// The progress alert of the photo-library import and export: no title, the
// progress message, one "Cancel" action, tinted with the main tint colour,
// and a thin bar across the alert under the message.
class MediaProgressAlert {
public:
    static constexpr double kBarFadeDuration = 0.3;

    // The localised word without its "..." or "…", then `beforeCount` and "(done/total)".
    static std::string messageFor(const std::string& localized, const std::string& beforeCount, std::size_t done,
                                  std::size_t total);
    // The alert; Cancel runs `onCancel`.
    static std::shared_ptr<platform::UIAlertController> make(const std::string& message, std::function<void()> onCancel);
    // Adds the bar (progress 0) to the alert on screen and fades it in; `faded` runs after.
    static std::shared_ptr<platform::UIProgressView> addBar(const std::shared_ptr<platform::UIAlertController>& alert,
                                                            std::function<void()> faded);
    // Moves the bar (when there is one) and puts the message into the alert.
    static void update(const std::shared_ptr<platform::UIAlertController>& alert,
                       const std::shared_ptr<platform::UIProgressView>& bar, float progress, const std::string& message);
};

}  // namespace kestrin
