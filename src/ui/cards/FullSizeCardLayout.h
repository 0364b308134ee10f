#pragma once

#include <memory>

namespace platform {
class UIImage;
}

namespace kestrin {

class ItemInterationController;

// The full-size card of an item is captured from the card layout the item
// screens own; the card drawings reach it through this interface, which the
// app's start-up hands them, so that they need no screen of their own.
class FullSizeCardLayout {
public:
    virtual ~FullSizeCardLayout() = default;

    // The item's card layout filled with its data, read mode, laid out for an
    // off-screen capture and captured; with protectedCard its values are
    // masked first. Null when the layout cannot be loaded or when the card
    // could not show the item's document preview. Main thread.
    virtual std::shared_ptr<platform::UIImage> captureFullSizeCard(ItemInterationController& item,
                                                                   bool protectedCard) = 0;
};

}  // namespace kestrin
