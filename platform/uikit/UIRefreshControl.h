#pragma once

#include <optional>

#include "platform/graphics/NSAttributedString.h"
#include "platform/uikit/UIControl.h"

namespace platform {

// Pull to refresh: in a scroll view, a drag released more than 60 points
// above the top starts refreshing and sends ValueChanged; the owner ends it.
class UIRefreshControl : public UIControl {
public:
    UIRefreshControl();

    bool isRefreshing() const { return refreshing_; }
    void beginRefreshing() { refreshing_ = true; }
    void endRefreshing() { refreshing_ = false; }
    std::optional<NSAttributedString> attributedTitle;
    std::optional<UIColor> tintColor;

    // For scroll views: a drag ended at this offset.
    void scrollViewReleasedAtOffset(double offsetY);
    static constexpr double kPullDistance = 60;

private:
    bool refreshing_ = false;
};

}  // namespace platform
