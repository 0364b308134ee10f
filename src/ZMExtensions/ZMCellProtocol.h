#pragma once

#include <memory>

#include "ZMExtensions/ZMAdjustableCellManagerProtocol.h"

namespace platform {
class UILabel;
class UIImageView;
class UIProgressView;
class UIViewController;
}  // namespace platform

namespace zm {

class ZMAdjustableCellManager;

// What both row-driven cells (table and collection) offer: the outlets that
// mirror a row's fields, the controller that last set the cell up (held
// weakly), and the adjustable image container with its manager.
class ZMCellProtocol : public ZMAdjustableCellManagerProtocol {
public:
    virtual std::shared_ptr<platform::UILabel> zmTitleLabel() const = 0;
    virtual void setZmTitleLabel(std::shared_ptr<platform::UILabel> label) = 0;
    virtual std::shared_ptr<platform::UILabel> zmSubTitleLabel() const = 0;
    virtual void setZmSubTitleLabel(std::shared_ptr<platform::UILabel> label) = 0;
    virtual std::shared_ptr<platform::UIImageView> zmImageView() const = 0;
    virtual void setZmImageView(std::shared_ptr<platform::UIImageView> imageView) = 0;
    virtual std::shared_ptr<platform::UIProgressView> zmProgressIndicator() const = 0;
    virtual void setZmProgressIndicator(std::shared_ptr<platform::UIProgressView> progress) = 0;
    // Null once the controller is gone.
    virtual std::shared_ptr<platform::UIViewController> parentController() const = 0;
    virtual void setParentController(const std::shared_ptr<platform::UIViewController>& controller) = 0;
    virtual std::shared_ptr<platform::UIView> adjustableContainer() const = 0;
    virtual void setAdjustableContainer(std::shared_ptr<platform::UIView> container) = 0;
    virtual std::shared_ptr<ZMAdjustableCellManager> adjustableCellMgr() const = 0;
    virtual void setAdjustableCellMgr(std::shared_ptr<ZMAdjustableCellManager> manager) = 0;
};

}  // namespace zm
