/*
 * Wraps a text field and an optional cancel button, and reports their events as those of a search
 * bar. Both controls are made on first use, because their handlers need weak references that a
 * constructor cannot obtain. Field delegate calls pass through FieldDelegate, while text changes
 * and cancel presses arrive through control actions. Where an event is both delegated and
 * notified, the delegate hears of it first. Plain getters do not create the field and answer with
 * defaults until it exists.
 */
#include "platform/uikit/UISearchBar.h"

#include <algorithm>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UISearchBarDelegate.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextFieldDelegate.h"

namespace platform {

// Turns the field's delegate calls into the search bar's.
class UISearchBar::FieldDelegate : public UITextFieldDelegate {
public:
    // Holds the bar weakly, since the bar owns this object.
    explicit FieldDelegate(std::weak_ptr<UISearchBar> bar) : bar_(std::move(bar)) {}

    bool textFieldShouldBeginEditing(UITextField&) override {
        auto bar = bar_.lock();
        auto d = bar ? bar->delegate() : nullptr;
        // Editing is allowed unless a delegate refuses, so a bar without one, or one already gone,
        // does not block the field.
        return !d || d->searchBarShouldBeginEditing(*bar);
    }
    void textFieldDidBeginEditing(UITextField&) override {
        auto bar = bar_.lock();
        if (!bar) return;
        if (bar->delegate()) bar->delegate()->searchBarTextDidBeginEditing(*bar);
        bar->notify(Event::DidBeginEditing);
    }
    bool textFieldShouldEndEditing(UITextField&) override {
        auto bar = bar_.lock();
        auto d = bar ? bar->delegate() : nullptr;
        return !d || d->searchBarShouldEndEditing(*bar);
    }
    void textFieldDidEndEditing(UITextField&) override {
        auto bar = bar_.lock();
        if (!bar) return;
        if (bar->delegate()) bar->delegate()->searchBarTextDidEndEditing(*bar);
        bar->notify(Event::DidEndEditing);
    }
    bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField&, NSRange range,
                                                                 const std::string& replacement) override {
        auto bar = bar_.lock();
        auto d = bar ? bar->delegate() : nullptr;
        return !d || d->searchBarShouldChangeTextInRangeReplacementText(*bar, range, replacement);
    }
    bool textFieldShouldReturn(UITextField&) override {
        if (auto bar = bar_.lock(); bar && bar->delegate()) bar->delegate()->searchBarSearchButtonClicked(*bar);
        // False with or without a delegate: the press is only reported, and ending the editing is
        // left to whoever handles it.
        return false;
    }

private:
    std::weak_ptr<UISearchBar> bar_;
};

UISearchBar::UISearchBar() : UISearchBar(CGRect{{0, 0}, {320, 44}}) {}

UISearchBar::UISearchBar(const CGRect& frame) : UIView(frame) {}

std::shared_ptr<UITextField> UISearchBar::searchField() {
    // The bar must already be held by a shared_ptr here, or shared_from_this throws.
    if (!field_) {
        field_ = std::make_shared<UITextField>(CGRect{{8, 8}, {bounds().size.width - 16, 28}});
        field_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        field_->setReturnKeyType(UIReturnKeyType::Search);
        fieldDelegate_ = std::make_shared<FieldDelegate>(std::static_pointer_cast<UISearchBar>(shared_from_this()));
        field_->setDelegate(fieldDelegate_);
        // The bar owns the field and the field its handler, so a strong capture would be a cycle.
        std::weak_ptr<UISearchBar> weak = std::static_pointer_cast<UISearchBar>(shared_from_this());
        field_->addTarget(nullptr, "textChanged:", [weak](UIControl& control) {
            auto bar = weak.lock();
            if (!bar) return;
            // The cast holds because the handler is registered on the text field alone.
            if (bar->delegate()) bar->delegate()->searchBarTextDidChange(*bar, static_cast<UITextField&>(control).text());
            bar->notify(Event::TextDidChange);
        }, UIControlEventEditingChanged);
        addSubview(field_);
    }
    return field_;
}

std::shared_ptr<UIButton> UISearchBar::cancelButton() {
    if (!cancel_) {
        cancel_ = std::make_shared<UIButton>(UIButtonType::System);
        cancel_->setTitle("Cancel", UIControlStateNormal);
        std::weak_ptr<UISearchBar> weak = std::static_pointer_cast<UISearchBar>(shared_from_this());
        cancel_->addTarget(nullptr, "cancelPressed:", [weak](UIControl&) {
            auto bar = weak.lock();
            if (!bar) return;
            if (bar->delegate()) bar->delegate()->searchBarCancelButtonClicked(*bar);
            bar->notify(Event::CancelClicked);
        }, UIControlEventTouchUpInside);
        addSubview(cancel_);
    }
    return cancel_;
}

void UISearchBar::layoutSubviews() {
    UIView::layoutSubviews();
    constexpr double kMargin = 8, kFieldHeight = 28;
    const CGRect b = bounds();
    double fieldWidth = std::max(0.0, b.size.width - 2 * kMargin);
    // The button takes its width from the field first. In a bar 320 wide, the field starts with
    // 304; a button of 60 leaves it 304 - 60 - 8 = 236, so the field spans 8 to 244 and the button
    // starts at 252.
    if (showsCancelButton) {
        auto cancel = cancelButton();
        // At most half the space, so a long title cannot squeeze out the field.
        const double width = std::min(cancel->sizeThatFits(b.size).width, fieldWidth / 2);
        fieldWidth = std::max(0.0, fieldWidth - width - kMargin);
        cancel->setFrame({{b.size.width - kMargin - width, 0}, {width, b.size.height}});
        cancel->setHidden(false);
    } else if (cancel_) {
        // Hidden rather than removed, so the same button and its handler serve when it is shown
        // again. A button never asked for is not created.
        cancel_->setHidden(true);
    }
    // Centred vertically: a bar 44 high puts the 28-point field at y 8. Laying out creates the
    // field if nothing has yet.
    searchField()->setFrame({{kMargin, (b.size.height - kFieldHeight) / 2}, {fieldWidth, kFieldHeight}});
}

std::string UISearchBar::text() const { return field_ ? field_->text() : std::string(); }

void UISearchBar::setText(const std::string& text) {
    auto field = searchField();
    field->setText(text);
}

std::optional<std::string> UISearchBar::placeholder() const { return field_ ? field_->placeholder() : std::nullopt; }

void UISearchBar::setPlaceholder(std::optional<std::string> placeholder) { searchField()->setPlaceholder(std::move(placeholder)); }

UIKeyboardType UISearchBar::keyboardType() const { return field_ ? field_->keyboardType() : UIKeyboardType::Default; }

void UISearchBar::setKeyboardType(UIKeyboardType type) { searchField()->setKeyboardType(type); }

// Focus belongs to the inner field, so this creates it when needed, and the bar counts as first
// responder exactly when its field does.
bool UISearchBar::becomeFirstResponder() { return searchField()->becomeFirstResponder(); }

// Without a field there is no focus to give up, so this succeeds without creating one.
bool UISearchBar::resignFirstResponder() { return !field_ || field_->resignFirstResponder(); }

bool UISearchBar::isFirstResponder() const { return field_ && field_->isFirstResponder(); }

}  // namespace platform
