/*
 * Stores what a navigation bar shows for one screen and tells that bar after a write. The setters
 * store their value first and then call changed(), so a bar that reads the item back during the
 * call sees the new state. The single-item accessors work on the front of the same left and right
 * lists that the plural setters replace.
 */
#include "platform/uikit/UINavigationItem.h"

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIBarItemHost.h"
#include "platform/uikit/UIView.h"

namespace platform {

void UINavigationItem::changed() {
    // The bar is held weakly, so an item that has no bar, or has outlived it, skips the call. The
    // owner is known only as a UIView; the cast finds out at run time whether it takes item
    // changes, and other views are ignored.
    if (auto bar = ownerBar_.lock()) {
        if (auto* host = dynamic_cast<UIBarItemHost*>(bar.get())) host->barItemsChanged();
    }
}

void UINavigationItem::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    changed();
}

void UINavigationItem::setTitleView(std::shared_ptr<UIView> view) {
    titleView_ = std::move(view);
    changed();
}

void UINavigationItem::setPrompt(std::optional<std::string> prompt) {
    prompt_ = std::move(prompt);
    changed();
}

std::shared_ptr<UIBarButtonItem> UINavigationItem::leftBarButtonItem() const {
    return left_.empty() ? nullptr : left_.front();
}

void UINavigationItem::setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool) {
    left_.clear();
    // Null leaves the list empty, and leftBarButtonItem() then returns null.
    if (item) left_.push_back(std::move(item));
    changed();
}

void UINavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool) {
    left_ = std::move(items);
    changed();
}

std::shared_ptr<UIBarButtonItem> UINavigationItem::rightBarButtonItem() const {
    return right_.empty() ? nullptr : right_.front();
}

void UINavigationItem::setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool) {
    right_.clear();
    if (item) right_.push_back(std::move(item));
    changed();
}

void UINavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool) {
    right_ = std::move(items);
    changed();
}

void UINavigationItem::setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
    back_ = std::move(item);
    changed();
}

void UINavigationItem::setHidesBackButton(bool hides, bool) {
    hidesBackButton_ = hides;
    changed();
}

void UINavigationItem::setBackButtonEnabled(bool enabled) {
    // Setting the value it already has is not reported to the bar.
    if (backButtonEnabled_ == enabled) return;
    backButtonEnabled_ = enabled;
    changed();
}

void UINavigationItem::setLeftItemsSupplementBackButton(bool on) {
    supplementBack_ = on;
    changed();
}

}  // namespace platform
