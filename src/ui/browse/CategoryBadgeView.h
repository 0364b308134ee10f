#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

namespace platform {
class UIImageView;
class UILabel;
}  // namespace platform

namespace kestrin {

// A category's item count with a synchronisation mark, for layouts that want
// one. No behaviour of its own. Main thread.
class CategoryBadgeView : public platform::UIView {
public:
    using platform::UIView::UIView;

    std::shared_ptr<platform::UILabel> categoryCountLabel;
    std::shared_ptr<platform::UIImageView> syncTagImageView;
};

}  // namespace kestrin
