#pragma once

#include <memory>

#include "platform/uikit/UIViewController.h"

namespace kestrin {

// The holder of a split view's master content; on a tablet the content
// keeps 32 points free at its trailing edge.
class MasterViewContainer : public platform::UIViewController {
public:
    static constexpr double kTabletTrailingMargin = 32.0;

    std::shared_ptr<platform::UIView> containerView() const { return containerView_.lock(); }
    void setContainerView(const std::shared_ptr<platform::UIView>& view) { containerView_ = view; }
    void viewDidLoad() override;

private:
    std::weak_ptr<platform::UIView> containerView_;
};

}  // namespace kestrin
