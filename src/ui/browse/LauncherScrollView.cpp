/*
 * Lets the delay setting alone decide; the touched view plays no part.
 */
#include "ui/browse/LauncherScrollView.h"

namespace kestrin {

bool LauncherScrollView::touchesShouldCancelInContentView(const std::shared_ptr<platform::UIView>&) const {
    return !delaysContentTouches;
}

}  // namespace kestrin
