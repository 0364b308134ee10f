#include "platform/uikit/UINavigationBar.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIBarItemView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"

namespace platform {

namespace {

constexpr double kBarHeight = UINavigationBar::kHeight;
constexpr double kItemWidth = 60;
constexpr double kMinimumItemWidth = 44;
constexpr double kMaximumTitledItemWidth = 100;
constexpr double kMargin = 8;
constexpr double kTitleFontSize = 17;
constexpr double kSmallestTitleFontSize = 13;
constexpr double kPromptFontSize = 13;

bool hasPrompt(const std::shared_ptr<UINavigationItem>& item) {
    return item && item->prompt() && !item->prompt()->empty();
}

// A view for a bar button item: its custom view, or a control that sends its action.
std::shared_ptr<UIView> viewForItem(const std::shared_ptr<UIBarButtonItem>& item,
                                    const std::shared_ptr<UIView>& bar) {
    item->setOwnerBar(bar);
    if (auto custom = item->customView()) {
        item->setView(custom);
        return custom;
    }
    std::weak_ptr<UIBarButtonItem> weak = item;
    auto view = std::make_shared<UIBarItemView>(UIBarItemView::Kind::BarButton, item->displayTitle(), [weak] {
        if (auto i = weak.lock()) i->performAction();
    });
    view->setBarButtonItem(item);
    view->setEnabled(item->isEnabled());
    // A titled item takes its own width: at least a finger's, at most a long
    // word's; an icon item keeps the standard width.
    double width = kItemWidth;
    if (item->width > 0) {
        width = item->width;
    } else if (const double fitting = item->fittingWidth(); fitting > 0) {
        width = std::clamp(fitting, kMinimumItemWidth, kMaximumTitledItemWidth);
    }
    view->setFrame({{0, 0}, {width, kBarHeight}});
    item->setView(view);
    return view;
}

}  // namespace

UINavigationBar::UINavigationBar() : UIView(CGRect{{0, 0}, {320, kBarHeight}}) {}

void UINavigationBar::setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool) {
    items_ = std::move(items);
    setNeedsLayout();
    rebuild();
}

void UINavigationBar::pushNavigationItem(const std::shared_ptr<UINavigationItem>& item, bool) {
    if (!item) return;
    items_.push_back(item);
    rebuild();
}

std::shared_ptr<UINavigationItem> UINavigationBar::popNavigationItemAnimated(bool) {
    if (items_.empty()) return nullptr;
    auto item = items_.back();
    items_.pop_back();
    rebuild();
    return item;
}

std::shared_ptr<UINavigationItem> UINavigationBar::topItem() const {
    return items_.empty() ? nullptr : items_.back();
}

std::shared_ptr<UINavigationItem> UINavigationBar::backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

std::optional<std::string> UINavigationBar::backButtonTitle() const {
    auto top = topItem();
    auto back = backItem();
    if (!top || !back || top->hidesBackButton()) return std::nullopt;
    if (!top->leftBarButtonItems().empty() && !top->leftItemsSupplementBackButton()) return std::nullopt;
    if (auto item = back->backBarButtonItem()) return item->displayTitle();
    if (back->title() && !back->title()->empty()) return *back->title();
    return std::string("Back");
}

void UINavigationBar::setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics) {
    backgroundImage_ = std::move(image);
}

std::shared_ptr<UIImage> UINavigationBar::backgroundImageForBarMetrics(UIBarMetrics) const {
    return backgroundImage_;
}

void UINavigationBar::layoutSubviews() {
    // Item views are remade only when the items or the width changed.
    if (itemsDirty_ || builtWidth_ != bounds().size.width) rebuild();
    UIView::layoutSubviews();
}

double UINavigationBar::barHeight() const { return hasPrompt(topItem()) ? kBarHeight + kPromptHeight : kBarHeight; }

void UINavigationBar::barItemsChanged() {
    itemsDirty_ = true;
    setNeedsLayout();
    // A prompt shown or taken away changes the bar's height: whoever lays the
    // bar out (the navigation controller) moves the screen below it.
    if (barHeight() != frame().size.height) {
        if (auto super = superview()) super->setNeedsLayout();
    }
}

void UINavigationBar::rebuild() {
    itemsDirty_ = false;
    builtWidth_ = bounds().size.width;
    auto top = topItem();
    // The item's own title view stays where it is when the item keeps it: taking
    // it out would take the focus from a field inside it (a search field).
    const auto keptTitleView = top ? top->titleView() : nullptr;
    for (const auto& v : itemViews_) {
        if (v != keptTitleView) v->removeFromSuperview();
    }
    itemViews_.clear();
    if (titleLabel_) titleLabel_->removeFromSuperview();
    if (promptLabel_) promptLabel_->removeFromSuperview();
    promptLabel_.reset();
    auto self = std::static_pointer_cast<UIView>(shared_from_this());
    const double width = bounds().size.width;
    if (!top) return;
    top->setOwnerBar(self);
    // With a prompt, its line takes the top of the bar and the items and the
    // title sit in the standard bar height below it.
    const double itemsTop = hasPrompt(top) ? kPromptHeight : 0;
    if (itemsTop > 0) {
        promptLabel_ = std::make_shared<UILabel>(CGRect{{kMargin, 0}, {std::max(0.0, width - 2 * kMargin), kPromptHeight}});
        promptLabel_->setText(top->prompt());
        promptLabel_->setFont(UIFont::systemFontOfSize(kPromptFontSize));
        promptLabel_->setTextAlignment(NSTextAlignment::Center);
        addSubview(promptLabel_);
    }
    // The items are made first: the back button's room depends on them.
    std::vector<std::shared_ptr<UIView>> leftViews, rightViews;
    double itemsWidth = 0;
    for (const auto& item : top->leftBarButtonItems()) {
        leftViews.push_back(viewForItem(item, self));
        itemsWidth += leftViews.back()->frame().size.width + kMargin;
    }
    for (const auto& item : top->rightBarButtonItems()) {
        rightViews.push_back(viewForItem(item, self));
        itemsWidth += rightViews.back()->frame().size.width + kMargin;
    }
    double left = kMargin;
    if (auto backTitle = backButtonTitle()) {
        std::weak_ptr<UINavigationBar> weak = std::static_pointer_cast<UINavigationBar>(self);
        auto back = std::make_shared<UIBarItemView>(UIBarItemView::Kind::Back, *backTitle, [weak] {
            auto bar = weak.lock();
            if (bar && bar->backAction_) bar->backAction_();
        });
        back->setEnabled(top->isBackButtonEnabled());
        // The chevron and the whole title: in a third of the bar, or more when
        // the screen's own title and the other items still fit whole beside it.
        const double titleWidth = UIStringDrawing::sizeWithFont(*backTitle, UIFont::systemFontOfSize(17)).width;
        const double ownTitle = top->titleView() ? top->titleView()->frame().size.width
                                                 : UIStringDrawing::sizeWithFont(top->title().value_or(""),
                                                                                 UIFont::boldSystemFontOfSize(kTitleFontSize))
                                                       .width;
        const double room = std::max(width / 3, width - 3 * kMargin - itemsWidth - std::ceil(ownTitle));
        const double backWidth = std::clamp(std::ceil(16 + titleWidth + 4), kItemWidth, std::max(kItemWidth, room));
        back->setFrame({{left, itemsTop}, {backWidth, kBarHeight}});
        left += backWidth + kMargin;
        addSubview(back);
        itemViews_.push_back(back);
    }
    for (const auto& view : leftViews) {
        view->setFrame({{left, itemsTop}, {view->frame().size.width, kBarHeight}});
        left += view->frame().size.width + kMargin;
        addSubview(view);
        itemViews_.push_back(view);
    }
    double right = width - kMargin;
    for (const auto& view : rightViews) {
        right -= view->frame().size.width;
        view->setFrame({{right, itemsTop}, {view->frame().size.width, kBarHeight}});
        right -= kMargin;
        addSubview(view);
        itemViews_.push_back(view);
    }
    if (auto titleView = top->titleView()) {
        if (titleView->superview().get() != this) addSubview(titleView);
        if (itemsTop > 0) {
            // Under a prompt, the title view is centred in the row of the items.
            CGRect frame = titleView->frame();
            frame.origin.y = itemsTop + std::max(0.0, (kBarHeight - frame.size.height) / 2);
            titleView->setFrame(frame);
        }
        itemViews_.push_back(titleView);
        return;
    }
    // The title sits in the middle of the bar when it fits between the items
    // there, else as near the middle as the space between them allows. A title
    // wider than that space is set smaller, down to a floor, before it is cut.
    const std::string title = top->title().value_or("");
    const double space = std::max(0.0, right - left);
    UIFont titleFont = UIFont::boldSystemFontOfSize(kTitleFontSize);
    double natural = std::ceil(UIStringDrawing::sizeWithFont(title, titleFont).width);
    for (double size = kTitleFontSize - 1; natural > space && size >= kSmallestTitleFontSize; --size) {
        titleFont = UIFont::boldSystemFontOfSize(size);
        natural = std::ceil(UIStringDrawing::sizeWithFont(title, titleFont).width);
    }
    const double textWidth = std::min(space, natural);
    const double titleLeft = std::clamp(width / 2 - textWidth / 2, left, left + space - textWidth);
    titleLabel_ = std::make_shared<UILabel>(CGRect{{titleLeft, itemsTop}, {textWidth, kBarHeight}});
    titleLabel_->setText(top->title());
    titleLabel_->setFont(titleFont);
    titleLabel_->setTextAlignment(NSTextAlignment::Center);
    addSubview(titleLabel_);
}

}  // namespace platform
