#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UITextInputTraits.h"
#include "platform/uikit/UIView.h"

namespace platform {

class UIButton;
class UITextField;
class UISearchBarDelegate;

enum class UISearchBarStyle { Default = 0, Prominent, Minimal };

// A search field with an optional cancel button and scope buttons. Typing
// tells the delegate textDidChange; the return key is the search button.
class UISearchBar : public UIView {
public:
    UISearchBar();
    explicit UISearchBar(const CGRect& frame);

    std::string text() const;
    void setText(const std::string& text);
    std::optional<std::string> placeholder() const;
    void setPlaceholder(std::optional<std::string> placeholder);
    std::optional<std::string> prompt;
    // The cancel button sits at the bar's right end while shown, the field
    // giving it room (laid out with the bar).
    bool showsCancelButton = false;
    void setShowsCancelButton(bool shows, bool animated) {
        (void)animated;
        showsCancelButton = shows;
        setNeedsLayout();
    }
    std::vector<std::string> scopeButtonTitles;
    long selectedScopeButtonIndex() const { return selectedScope_; }
    void setSelectedScopeButtonIndex(long index) { selectedScope_ = index; }
    bool showsScopeBar = false;
    UISearchBarStyle searchBarStyle = UISearchBarStyle::Default;
    std::optional<UIColor> barTintColor;
    UIKeyboardType keyboardType() const;
    void setKeyboardType(UIKeyboardType type);

    std::shared_ptr<UISearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UISearchBarDelegate>& d) { delegate_ = d; }

    // The field and the cancel button inside the bar.
    std::shared_ptr<UITextField> searchField();
    std::shared_ptr<UIButton> cancelButton();

    // For a search controller that owns the bar: told of editing and cancel
    // alongside the delegate.
    enum class Event { DidBeginEditing, TextDidChange, CancelClicked, DidEndEditing };
    void setEventObserver(std::function<void(Event)> observer) { observer_ = std::move(observer); }
    void notify(Event event) {
        if (observer_) observer_(event);
    }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;
    CGSize sizeThatFits(CGSize size) const override { return {size.width, 44}; }
    void layoutSubviews() override;

private:
    class FieldDelegate;
    std::weak_ptr<UISearchBarDelegate> delegate_;
    std::shared_ptr<UITextField> field_;
    std::shared_ptr<UIButton> cancel_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    long selectedScope_ = 0;
    std::function<void(Event)> observer_;
};

}  // namespace platform
