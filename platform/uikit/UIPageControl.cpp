/*
 * Keeps the current page between 0 and the last page, whether the count or the page changes, and
 * turns taps into steps.
 */
#include "platform/uikit/UIPageControl.h"

#include <algorithm>

namespace platform {

void UIPageControl::setNumberOfPages(long pages) {
    pages_ = std::max(0L, pages);
    current_ = std::clamp(current_, 0L, std::max(0L, pages_ - 1));
}

void UIPageControl::setCurrentPage(long page) { current_ = std::clamp(page, 0L, std::max(0L, pages_ - 1)); }

void UIPageControl::didTapInside(CGPoint point) {
    const long before = current_;
    if (point.x < bounds().size.width / 2) {
        setCurrentPage(current_ - 1);
    } else {
        setCurrentPage(current_ + 1);
    }
    // At either end the clamp undoes the step: with 3 pages, a right tap on page 2 asks for 3,
    // gets 2 and sends nothing.
    if (current_ != before) sendActionsForControlEvents(UIControlEventValueChanged);
}

}  // namespace platform
