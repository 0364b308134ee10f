#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/UIControl.h"

namespace platform {

class UIBarButtonItem;
class UITabBarItem;

// The view a bar makes for one of its items (a bar button, the back button or
// a tab): it shows the item's title and runs the bar's reaction when tapped.
class UIBarItemView : public UIControl {
public:
    enum class Kind { BarButton, Back, Tab };

    UIBarItemView(Kind kind, std::string title, std::function<void()> onTap)
        : kind_(kind), title_(std::move(title)), onTap_(std::move(onTap)) {}

    Kind kind() const { return kind_; }
    const std::string& title() const { return title_; }
    std::shared_ptr<UIBarButtonItem> barButtonItem() const { return barButtonItem_.lock(); }
    void setBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item) { barButtonItem_ = item; }
    std::shared_ptr<UITabBarItem> tabBarItem() const { return tabBarItem_.lock(); }
    void setTabBarItem(const std::shared_ptr<UITabBarItem>& item) { tabBarItem_ = item; }
    bool isCurrent() const { return current_; }
    void setCurrent(bool current) { current_ = current; }

protected:
    void didTapInside(CGPoint) override {
        if (onTap_) onTap_();
    }

private:
    Kind kind_;
    std::string title_;
    std::function<void()> onTap_;
    std::weak_ptr<UIBarButtonItem> barButtonItem_;
    std::weak_ptr<UITabBarItem> tabBarItem_;
    bool current_ = false;
};

}  // namespace platform
