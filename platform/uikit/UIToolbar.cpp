#include "platform/uikit/UIToolbar.h"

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
    // Items share the width equally; spaces take their share and show nothing.
    const double width = bounds().size.width;
    const double share = items_.empty() ? 0 : width / double(items_.size());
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
            view->setFrame({{x, 0}, {share, bounds().size.height}});
            item->setView(view);
            addSubview(view);
            itemViews_.push_back(view);
        }
        x += share;
    }
}

}  // namespace platform
