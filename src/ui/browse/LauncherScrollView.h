#pragma once

#include <memory>

#include "platform/uikit/UIScrollView.h"

namespace kestrin {

// The scroll view of a launcher: a touch in its content may be cancelled for
// scrolling only when content touches are not delayed.
class LauncherScrollView : public platform::UIScrollView {
public:
    using platform::UIScrollView::UIScrollView;

    virtual bool touchesShouldCancelInContentView(const std::shared_ptr<platform::UIView>& view) const;
};

}  // namespace kestrin
