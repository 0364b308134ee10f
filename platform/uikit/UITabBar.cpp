/*
 * Shows the items as equal-width views and remakes them all whenever the items, the selection or
 * the width change. Taps go to the selection handler and do not change the selection here.
 */
#include "platform/uikit/UITabBar.h"

#include "platform/uikit/UIBarItemView.h"
#include "platform/uikit/UITabBarItem.h"

namespace platform {

UITabBar::UITabBar() : UIView(CGRect{{0, 0}, {320, 49}}) {}

void UITabBar::setItems(std::vector<std::shared_ptr<UITabBarItem>> items, bool) {
    items_ = std::move(items);
    rebuild();
}

void UITabBar::setSelectedItem(const std::shared_ptr<UITabBarItem>& item) {
    selected_ = item;
    rebuild();
}

void UITabBar::layoutSubviews() {
    // Item views are remade only when the items or the width changed.
    if (itemsDirty_ || builtWidth_ != bounds().size.width) rebuild();
    UIView::layoutSubviews();
}

// Only marks the bar, so several item changes before a layout cost one rebuild.
void UITabBar::barItemsChanged() {
    itemsDirty_ = true;
    setNeedsLayout();
}

void UITabBar::rebuild() {
    itemsDirty_ = false;
    builtWidth_ = bounds().size.width;
    for (const auto& v : itemViews_) v->removeFromSuperview();
    itemViews_.clear();
    // Needs a shared_ptr owner, so the items cannot be set from a constructor.
    auto self = std::static_pointer_cast<UITabBar>(shared_from_this());
    // Four items on a 320-point bar get 80 points each, at x 0, 80, 160 and 240.
    const double share = items_.empty() ? 0 : bounds().size.width / double(items_.size());
    double x = 0;
    const auto selected = selected_.lock();
    for (const auto& item : items_) {
        item->setOwnerBar(self);
        // The bar owns the views and they own this closure; strong pointers would form a cycle.
        std::weak_ptr<UITabBar> weakBar = self;
        std::weak_ptr<UITabBarItem> weakItem = item;
        auto view = std::make_shared<UIBarItemView>(UIBarItemView::Kind::Tab, item->displayTitle(), [weakBar, weakItem] {
            auto bar = weakBar.lock();
            auto i = weakItem.lock();
            if (bar && i && bar->onSelect_) bar->onSelect_(i);
        });
        view->setTabBarItem(item);
        view->setEnabled(item->isEnabled());
        view->setCurrent(item == selected);
        view->setFrame({{x, 0}, {share, bounds().size.height}});
        addSubview(view);
        itemViews_.push_back(view);
        x += share;
    }
}

}  // namespace platform
