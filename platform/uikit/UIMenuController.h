/*
 * Stores the edit menu's state and hands it back: setters keep the items, the visibility and the
 * target, and getters read them, with nothing drawn here.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIMenuItem.h"

namespace platform {

class UIView;

// The shared edit menu (Copy, Paste... and the app's own items). Main thread only.
class UIMenuController {
public:
    static UIMenuController& sharedMenuController();

    const std::vector<UIMenuItem>& menuItems() const { return items_; }
    // Replaces the whole list; earlier items are not merged in.
    void setMenuItems(std::vector<UIMenuItem> items) { items_ = std::move(items); }
    bool isMenuVisible() const { return visible_; }
    void setMenuVisible(bool visible, bool animated = false) {
        (void)animated;
        visible_ = visible;
    }
    void setTargetRect(const CGRect& rect, const std::shared_ptr<UIView>& view) {
        targetRect_ = rect;
        targetView_ = view;
    }
    CGRect targetRect() const { return targetRect_; }
    std::shared_ptr<UIView> targetView() const { return targetView_.lock(); }
    void update() {}
    // Forgets the app's items (tests).
    void reset() { *this = UIMenuController(); }

private:
    std::vector<UIMenuItem> items_;
    bool visible_ = false;
    CGRect targetRect_;
    // Held weakly, so the menu does not keep the view alive; targetView() answers null once the
    // view is gone.
    std::weak_ptr<UIView> targetView_;
};

}  // namespace platform
