#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/NSIndexPath.h"

namespace kestrin {

class ItemInterationController;

// One action row of the item detail: its title, already localised, and what
// a tap does with the detail's item and the row's index path. Built afresh
// with every rebuild of the detail's rows; holds no state of its own.
class ItemReadModeAction {
public:
    using ActionBlock =
        std::function<void(const std::shared_ptr<ItemInterationController>& item, const platform::NSIndexPath& path)>;

    ItemReadModeAction(std::string actionName, ActionBlock actionBlock)
        : actionName_(std::move(actionName)), actionBlock_(std::move(actionBlock)) {}

    const std::string& actionName() const { return actionName_; }
    void setActionName(std::string name) { actionName_ = std::move(name); }
    const ActionBlock& actionBlock() const { return actionBlock_; }
    void setActionBlock(ActionBlock block) { actionBlock_ = std::move(block); }

private:
    std::string actionName_;
    ActionBlock actionBlock_;
};

}  // namespace kestrin
