#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/CGGeometry.h"

namespace platform {
class UIAlertController;
class UIProgressView;
}  // namespace platform

namespace kestrin {

// The progress alert of the photo-library import and export: no title, the
// progress message, one "Cancel" action, tinted with the main tint colour,
// and a thin bar across the alert's box under the message.
class MediaProgressAlert {
public:
    static constexpr double kBarFadeDuration = 0.3;
    static constexpr double kBarTop = 59.0;
    static constexpr double kBarHeight = 1.0;

    // The localised word without its "..." or "…", then `beforeCount` and "(done/total)".
    static std::string messageFor(const std::string& localized, const std::string& beforeCount, std::size_t done,
                                  std::size_t total);
    // The alert; Cancel runs `onCancel`.
    static std::shared_ptr<platform::UIAlertController> make(const std::string& message, std::function<void()> onCancel);
    // Adds the bar (progress 0) to the alert on screen and fades it in; `faded` runs after.
    static std::shared_ptr<platform::UIProgressView> addBar(const std::shared_ptr<platform::UIAlertController>& alert,
                                                            std::function<void()> faded);
    // Where the bar goes in the alert's view: across its box, under the message.
    static platform::CGRect barFrame(platform::UIAlertController& alert);
    // Moves the bar (when there is one) and puts the message into the alert.
    static void update(const std::shared_ptr<platform::UIAlertController>& alert,
                       const std::shared_ptr<platform::UIProgressView>& bar, float progress, const std::string& message);
};

}  // namespace kestrin
