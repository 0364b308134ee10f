#pragma once

#include <memory>

#include "platform/foundation/CGGeometry.h"

namespace platform {

class UIView;

// What a layout constraint can relate: a view or a layout guide. Each lies in
// the coordinate space of a container view (a view's superview, a guide's
// owning view).
class UILayoutItem {
public:
    virtual ~UILayoutItem() = default;
    // The view whose coordinates layoutFrame() is in; null when there is none.
    virtual std::shared_ptr<UIView> layoutContainerView() const = 0;
    virtual CGRect layoutFrame() const = 0;
    // The item as a view, or null for a guide.
    virtual UIView* layoutItemView() { return nullptr; }
};

}  // namespace platform
