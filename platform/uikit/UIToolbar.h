/*
 * A bar that turns its items into views laid side by side. Setting the items rebuilds the views at
 * once, while a change inside an item only marks the bar dirty and waits for the next layout pass.
 * A rebuild hands out a shared pointer to the bar, so a shared_ptr must own it before items are
 * set.
 */
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/uikit/UIBarItemHost.h"
#include "platform/uikit/UINavigationBar.h"

namespace platform {

class UIBarButtonItem;

// A bar of bar button items (the bottom bar of a navigation controller, or a
// keyboard's accessory bar).
class UIToolbar : public UIView, public UIBarItemHost {
public:
    UIToolbar();
    explicit UIToolbar(const CGRect& frame);

    const std::vector<std::shared_ptr<UIBarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated = false);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool on) { translucent_ = on; }
    UIBarStyle barStyle = UIBarStyle::Default;
    std::optional<UIColor> barTintColor;
    void setBackgroundImage(std::shared_ptr<UIImage> image);
    const std::shared_ptr<UIImage>& backgroundImage() const { return backgroundImage_; }

    const std::vector<std::shared_ptr<UIView>>& itemViews() const { return itemViews_; }

    void layoutSubviews() override;
    void barItemsChanged() override;
    CGSize sizeThatFits(CGSize size) const override { return {size.width, 44}; }

private:
    // Replaces all item views. In a 320-point bar with one 60-point title and two flexible spaces,
    // each space gets (320 - 60) / 2 = 130.
    void rebuild();
    bool itemsDirty_ = true;
    // No real width is negative, so the first layout cannot take the bar for already built.
    double builtWidth_ = -1;

    std::vector<std::shared_ptr<UIBarButtonItem>> items_;
    bool translucent_ = true;
    std::shared_ptr<UIImage> backgroundImage_;
    std::vector<std::shared_ptr<UIView>> itemViews_;
};

}  // namespace platform
