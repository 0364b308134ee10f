#pragma once

#include <functional>
#include <memory>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIView.h"

namespace platform {
class UIImage;
class UIImageView;
class UITableView;
}  // namespace platform

namespace kestrin {

// The item editor's table header: the item's icon, fitted in an 80-point
// square, under a button of the same square, 100 points
// high while there is an icon, gone (height 0) while there is none. A tap on
// the icon calls the handler (the editor opens the picture picker). Main
// thread only.
class ItemEditIconHeader {
public:
    static constexpr double kHeight = 100;
    static constexpr double kIconSide = 80;
    static constexpr const char* kAccessibilityLabel = "Icon";

    explicit ItemEditIconHeader(std::function<void()> onTap);

    // Shows the image in the table's header, or takes the header away without one.
    void showImage(const std::shared_ptr<platform::UIImage>& image, platform::UITableView& table);

    bool isShown() const { return shown_; }
    const std::shared_ptr<platform::UIButton>& iconButton() const { return iconButton_; }
    // What the header shows: the icon, fitted inside the button's square.
    const std::shared_ptr<platform::UIImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<platform::UIView>& view() const { return view_; }

private:
    std::shared_ptr<platform::UIView> view_;
    std::shared_ptr<platform::UIImageView> iconView_;
    std::shared_ptr<platform::UIButton> iconButton_;
    std::shared_ptr<std::function<void()>> onTap_;
    bool shown_ = false;
};

}  // namespace kestrin
