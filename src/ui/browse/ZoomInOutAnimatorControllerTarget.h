#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/browse/ZoomInOutAnimatorControllerSource.h"

namespace platform {
class UIView;
}

namespace kestrin {

// The full-view side of the zoom (the item detail or the full-screen viewer).
class ZoomInOutAnimatorControllerTarget {
public:
    virtual ~ZoomInOutAnimatorControllerTarget() = default;
    // Its card: the end size and place of the zoom.
    virtual std::optional<ZoomingViewInfo> zoomingViewInfo() = 0;
    // The shown item, found again in the list.
    virtual std::string itemIDDisplayed() = 0;
    // The view that carries the card and grows or shrinks.
    virtual std::shared_ptr<platform::UIView> backgroundScrollView() = 0;
    // The screen's background, which fades.
    virtual std::shared_ptr<platform::UIView> backgroundView() = 0;
    // Views that slide in from the bottom edge like a keyboard.
    virtual std::vector<std::shared_ptr<platform::UIView>> listOfViewsToMakeAppearAsAKeyboardDuringAnimation() = 0;
    // Views hidden while the zoom runs.
    virtual std::vector<std::shared_ptr<platform::UIView>> listOfViewsToHideDuringAnimation() = 0;
};

}  // namespace kestrin
