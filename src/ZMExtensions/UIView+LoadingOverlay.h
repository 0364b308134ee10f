#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

// The waiting overlay of a view, as the waiting operations of a controller use
// it: the same overlay (tag 1000) that ZMshowLoading adds. Main thread only.
namespace zm {

// Puts a new loading overlay over `view` (its bounds, tag 1000), fading in
// with a 0.7 s spring, unless the view or a descendant already carries the
// tag; answers the overlay found or added.
std::shared_ptr<platform::UIView> showLoading(const std::shared_ptr<platform::UIView>& view);

// Takes the overlay (tag 1000 on the view or a descendant) away: brought to
// the front of its superview, faded out while growing threefold over 0.7 s
// (spring) and removed when that ends. Nothing happens without one.
void hideLoading(const std::shared_ptr<platform::UIView>& view);

}  // namespace zm
