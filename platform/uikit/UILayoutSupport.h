#pragma once

#include <functional>
#include <memory>

#include "platform/uikit/UILayoutItem.h"
#include "platform/uikit/UIView.h"

namespace platform {

// The top or bottom layout guide of a controller: a strip of its view under
// the bars at the top (status and navigation bar) or above those at the bottom
// (toolbar, tab bar). Constraints can relate views to it.
class UILayoutSupport : public UILayoutItem {
public:
    enum class Edge { Top, Bottom };

    UILayoutSupport(Edge edge, std::function<std::shared_ptr<UIView>()> owner, std::function<double()> length)
        : edge_(edge), owner_(std::move(owner)), length_(std::move(length)) {}

    double length() const { return length_ ? length_() : 0; }
    Edge edge() const { return edge_; }

    std::shared_ptr<UIView> layoutContainerView() const override { return owner_ ? owner_() : nullptr; }
    CGRect layoutFrame() const override {
        auto view = layoutContainerView();
        const CGRect b = view ? view->bounds() : CGRectZero;
        const double l = length();
        return edge_ == Edge::Top ? CGRect{{0, 0}, {b.size.width, l}}
                                  : CGRect{{0, b.size.height - l}, {b.size.width, l}};
    }

private:
    Edge edge_;
    std::function<std::shared_ptr<UIView>()> owner_;
    std::function<double()> length_;
};

}  // namespace platform
