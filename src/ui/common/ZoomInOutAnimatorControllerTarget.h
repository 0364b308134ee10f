#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/common/ZoomInOutAnimatorControllerSource.h"

namespace platform {
class UIView;
}

namespace kestrin {

// The full-view side of the zoom (the item detail or the full-screen viewer).
class ZoomInOutAnimatorControllerTarget {
public:
    virtual ~ZoomInOutAnimatorControllerTarget() = default;
    // Its card: the end size and place of the zoom, in its own view.
    virtual std::optional<ZoomingViewInfo> zoomingViewInfo() const = 0;
    // The shown item, found again in the list; none when nothing is shown.
    virtual std::optional<std::string> itemIDDisplayed() const = 0;
    // The view that carries the card and grows or shrinks.
    virtual std::shared_ptr<platform::UIView> backgroundScrollView() const = 0;
    // The screen's background, which fades.
    virtual std::shared_ptr<platform::UIView> backgroundView() const = 0;
    // Views that slide in from the bottom edge like a keyboard.
    virtual std::vector<std::shared_ptr<platform::UIView>> listOfViewsToMakeAppearAsAKeyboardDuringAnimation() const = 0;
    // Views hidden while the zoom runs.
    virtual std::vector<std::shared_ptr<platform::UIView>> listOfViewsToHideDuringAnimation() const = 0;
};

}  // namespace kestrin
