#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class UIBarButtonItem;
class UIView;

// What a navigation bar shows for one controller: title or title view, the
// bar button items on both sides and the back item that the next screen's
// back button shows.
class UINavigationItem : public std::enable_shared_from_this<UINavigationItem> {
public:
    explicit UINavigationItem(std::optional<std::string> title = std::nullopt) : title_(std::move(title)) {}

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const std::shared_ptr<UIView>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<UIView> view);
    const std::optional<std::string>& prompt() const { return prompt_; }
    void setPrompt(std::optional<std::string> prompt);

    std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const;
    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool animated = false);
    const std::vector<std::shared_ptr<UIBarButtonItem>>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated = false);
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const;
    void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool animated = false);
    const std::vector<std::shared_ptr<UIBarButtonItem>>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated = false);
    const std::shared_ptr<UIBarButtonItem>& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);
    // Whether the back button shown with this item answers taps (it is drawn
    // dimmed when not); a screen busy with work turns it off for a while.
    bool isBackButtonEnabled() const { return backButtonEnabled_; }
    void setBackButtonEnabled(bool enabled);
    bool leftItemsSupplementBackButton() const { return supplementBack_; }
    void setLeftItemsSupplementBackButton(bool on);

    // For the bar that shows the item: told of every change.
    void setOwnerBar(const std::shared_ptr<UIView>& bar) { ownerBar_ = bar; }

private:
    void changed();

    std::optional<std::string> title_;
    std::shared_ptr<UIView> titleView_;
    std::optional<std::string> prompt_;
    std::vector<std::shared_ptr<UIBarButtonItem>> left_;
    std::vector<std::shared_ptr<UIBarButtonItem>> right_;
    std::shared_ptr<UIBarButtonItem> back_;
    bool hidesBackButton_ = false;
    bool backButtonEnabled_ = true;
    bool supplementBack_ = false;
    std::weak_ptr<UIView> ownerBar_;
};

}  // namespace platform
