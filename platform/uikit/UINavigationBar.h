#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/NSAttributedString.h"
#include "platform/uikit/UIBarItemHost.h"
#include "platform/uikit/UIView.h"

namespace platform {

class UINavigationItem;
class UIBarItemView;
class UILabel;
class UIImage;

enum class UIBarStyle { Default = 0, Black = 1 };
enum class UIBarMetrics { Default = 0, Compact };

// The bar at the top of a navigation controller: it shows the top item's
// title, its bar button items and, below the top, a back button titled after
// the item under it (its back item's title, else its title, else "Back").
// A top item with a prompt makes the bar taller: the prompt is a small line
// of text above the title and the items.
class UINavigationBar : public UIView, public UIBarItemHost {
public:
    static constexpr double kHeight = 44;
    static constexpr double kPromptHeight = 30;

    UINavigationBar();

    const std::vector<std::shared_ptr<UINavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool animated = false);
    void pushNavigationItem(const std::shared_ptr<UINavigationItem>& item, bool animated = false);
    std::shared_ptr<UINavigationItem> popNavigationItemAnimated(bool animated = false);
    std::shared_ptr<UINavigationItem> topItem() const;
    std::shared_ptr<UINavigationItem> backItem() const;
    // The back button's title, or nullopt when none shows.
    std::optional<std::string> backButtonTitle() const;

    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool on) { translucent_ = on; }
    UIBarStyle barStyle = UIBarStyle::Default;
    std::optional<UIColor> barTintColor;
    NSAttributes titleTextAttributes;
    std::shared_ptr<UIImage> shadowImage;
    void setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics metrics);
    std::shared_ptr<UIImage> backgroundImageForBarMetrics(UIBarMetrics metrics) const;

    // Run when the back button is tapped (the navigation controller pops).
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }

    // The views made for the top item: back button, left items, right items.
    const std::vector<std::shared_ptr<UIView>>& itemViews() const { return itemViews_; }
    std::shared_ptr<UILabel> titleLabel() const { return titleLabel_; }
    // The label of the top item's prompt; empty when it has none.
    std::shared_ptr<UILabel> promptLabel() const { return promptLabel_; }
    // The height the bar needs for its top item: kHeight, plus kPromptHeight
    // when that item has a non-empty prompt.
    double barHeight() const;

    void layoutSubviews() override;
    void barItemsChanged() override;
    CGSize sizeThatFits(CGSize size) const override { return {size.width, barHeight()}; }

private:
    void rebuild();
    bool itemsDirty_ = true;
    double builtWidth_ = -1;

    std::vector<std::shared_ptr<UINavigationItem>> items_;
    bool translucent_ = true;
    std::shared_ptr<UIImage> backgroundImage_;
    std::function<void()> backAction_;
    std::vector<std::shared_ptr<UIView>> itemViews_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UILabel> promptLabel_;
};

}  // namespace platform
