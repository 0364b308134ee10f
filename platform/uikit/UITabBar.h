#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/uikit/UIBarItemHost.h"
#include "platform/uikit/UIView.h"

namespace platform {

class UITabBarItem;

// The bar of a tab bar controller: one item per tab, one of them selected. A
// tap on an item runs the bar's selection handler (the controller decides).
class UITabBar : public UIView, public UIBarItemHost {
public:
    UITabBar();

    const std::vector<std::shared_ptr<UITabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<UITabBarItem>> items, bool animated = false);
    std::shared_ptr<UITabBarItem> selectedItem() const { return selected_.lock(); }
    void setSelectedItem(const std::shared_ptr<UITabBarItem>& item);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool on) { translucent_ = on; }
    std::optional<UIColor> barTintColor;
    std::optional<UIColor> selectedImageTintColor;

    // Run when the user taps an item.
    void setSelectionHandler(std::function<void(const std::shared_ptr<UITabBarItem>&)> handler) {
        onSelect_ = std::move(handler);
    }
    const std::vector<std::shared_ptr<UIView>>& itemViews() const { return itemViews_; }

    void layoutSubviews() override;
    void barItemsChanged() override;
    CGSize sizeThatFits(CGSize size) const override { return {size.width, 49}; }

private:
    void rebuild();
    bool itemsDirty_ = true;
    double builtWidth_ = -1;

    std::vector<std::shared_ptr<UITabBarItem>> items_;
    std::weak_ptr<UITabBarItem> selected_;
    bool translucent_ = true;
    std::function<void(const std::shared_ptr<UITabBarItem>&)> onSelect_;
    std::vector<std::shared_ptr<UIView>> itemViews_;
};

}  // namespace platform
