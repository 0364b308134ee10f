#include "platform/uikit/UIToolbar.h"

#include <algorithm>

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIBarItemView.h"

namespace platform {

UIToolbar::UIToolbar() : UIToolbar(CGRect{{0, 0}, {320, 44}}) {}

UIToolbar::UIToolbar(const CGRect& frame) : UIView(frame) {}

void UIToolbar::setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool) {
    items_ = std::move(items);
    rebuild();
}

void UIToolbar::setBackgroundImage(std::shared_ptr<UIImage> image) { backgroundImage_ = std::move(image); }

void UIToolbar::layoutSubviews() {
    // Item views are remade only when the items or the width changed.
    if (itemsDirty_ || builtWidth_ != bounds().size.width) rebuild();
    UIView::layoutSubviews();
}

void UIToolbar::barItemsChanged() {
    itemsDirty_ = true;
    setNeedsLayout();
}

void UIToolbar::rebuild() {
    itemsDirty_ = false;
    builtWidth_ = bounds().size.width;
    for (const auto& v : itemViews_) v->removeFromSuperview();
    itemViews_.clear();
    auto self = std::static_pointer_cast<UIView>(shared_from_this());
    // With flexible spaces, every other item takes its fitting width (text
    // items their title's, fixed spaces theirs, the others an equal share of
    // what an even split would give) and the flexible spaces share the rest;
    // without any, the items share the width equally.
    const double width = bounds().size.width;
    const double even = items_.empty() ? 0 : width / double(items_.size());
    size_t flexible = 0;
    double taken = 0;
    for (const auto& item : items_) {
        if (item->systemItem() == UIBarButtonSystemItem::FlexibleSpace) {
            ++flexible;
        } else {
            const double fitting = item->fittingWidth();
            taken += fitting > 0 || item->isSpace() ? fitting : std::min(even, 44.0);
        }
    }
    const double flexibleShare = flexible ? std::max(0.0, (width - taken) / double(flexible)) : 0;
    auto widthOf = [&](const UIBarButtonItem& item) {
        if (!flexible) return even;
        if (item.systemItem() == UIBarButtonSystemItem::FlexibleSpace) return flexibleShare;
        const double fitting = item.fittingWidth();
        return fitting > 0 || item.isSpace() ? fitting : std::min(even, 44.0);
    };
    double x = 0;
    for (const auto& item : items_) {
        item->setOwnerBar(self);
        std::shared_ptr<UIView> view = item->customView();
        if (!view && !item->isSpace()) {
            std::weak_ptr<UIBarButtonItem> weak = item;
            auto control = std::make_shared<UIBarItemView>(UIBarItemView::Kind::BarButton, item->displayTitle(), [weak] {
                if (auto i = weak.lock()) i->performAction();
            });
            control->setBarButtonItem(item);
            control->setEnabled(item->isEnabled());
            view = control;
        }
        if (view) {
            view->setFrame({{x, 0}, {widthOf(*item), bounds().size.height}});
            item->setView(view);
            addSubview(view);
            itemViews_.push_back(view);
        }
        x += widthOf(*item);
    }
}

}  // namespace platform
