#pragma once

#include <optional>

#include "platform/uikit/UIControl.h"

namespace platform {

// Dots for pages; a tap on the left or right half moves one page back or on
// and sends ValueChanged.
class UIPageControl : public UIControl {
public:
    using UIControl::UIControl;

    long numberOfPages() const { return pages_; }
    void setNumberOfPages(long pages);
    long currentPage() const { return current_; }
    void setCurrentPage(long page);
    bool hidesForSinglePage = false;
    std::optional<UIColor> pageIndicatorTintColor;
    std::optional<UIColor> currentPageIndicatorTintColor;
    // Hidden when hidesForSinglePage and there is at most one page.
    bool isShowingDots() const { return !(hidesForSinglePage && pages_ <= 1); }

    CGSize intrinsicContentSize() const override { return {16.0 * double(pages_), 37}; }

protected:
    void didTapInside(CGPoint point) override;

private:
    long pages_ = 0;
    long current_ = 0;
};

}  // namespace platform
