#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/uikit/UIPreviewAction.h"

namespace platform {

// A quick action of a peek that opens a further list of actions instead of
// running a handler of its own.
class UIPreviewActionGroup : public UIPreviewAction {
public:
    static std::shared_ptr<UIPreviewActionGroup> actionGroupWithTitle(
        std::string title, UIPreviewActionStyle style, std::vector<std::shared_ptr<UIPreviewAction>> actions) {
        return std::make_shared<UIPreviewActionGroup>(std::move(title), style, std::move(actions));
    }
    UIPreviewActionGroup(std::string title, UIPreviewActionStyle style,
                         std::vector<std::shared_ptr<UIPreviewAction>> actions)
        : UIPreviewAction(std::move(title), style, nullptr), actions_(std::move(actions)) {}
    const std::vector<std::shared_ptr<UIPreviewAction>>& actions() const { return actions_; }

private:
    std::vector<std::shared_ptr<UIPreviewAction>> actions_;
};

}  // namespace platform
