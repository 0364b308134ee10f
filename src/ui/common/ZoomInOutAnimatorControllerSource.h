#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIGeometry.h"

namespace platform {
class UIView;
}

namespace kestrin {

// Where a card is for the zoom between a list and an item's full view: the
// card's view, its frame and its centre in the owning controller's view.
struct ZoomingViewInfo {
    std::shared_ptr<platform::UIView> view;
    platform::CGRect rect;
    platform::CGPoint center;
};

// The list side of the zoom (the item list or the card grid).
class ZoomInOutAnimatorControllerSource {
public:
    virtual ~ZoomInOutAnimatorControllerSource() = default;
    // The item's card in the list, or the whole list view when the card is
    // not on screen.
    virtual ZoomingViewInfo zoomingViewInfoForItemId(const std::string& itemID) = 0;
};

}  // namespace kestrin
