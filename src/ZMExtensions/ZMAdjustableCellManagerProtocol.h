#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

namespace zm {

// The delegate of an adjustable cell manager: it names the container view
// whose top and height constraints follow the scroll position.
class ZMAdjustableCellManagerProtocol {
public:
    virtual ~ZMAdjustableCellManagerProtocol() = default;
    // The container, or null when there is none.
    virtual std::shared_ptr<platform::UIView> adjustableImageView() = 0;
};

}  // namespace zm
