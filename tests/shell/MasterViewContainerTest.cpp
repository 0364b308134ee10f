// The holder of a split view's master content keeps 32 points free at the
// content's trailing edge on a tablet, and leaves the layout alone on a phone.
#include "shell/MasterViewContainer.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIView.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

class MasterViewContainerTest : public UIKitTestCase {};

TEST_F(MasterViewContainerTest, OnATabletTheContentKeepsItsTrailingMargin) {
    struct Case {
        const char* name;
        bool tablet;
        double expected;
    };
    const Case cases[] = {
        {"phone", false, 8.0},
        {"tablet", true, MasterViewContainer::kTabletTrailingMargin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tablet) useTablet();
        // The storyboard's layout: the content pinned to its holder's edges, 8 points in.
        auto holder = std::make_shared<platform::UIView>();
        auto content = std::make_shared<platform::UIView>();
        holder->addSubview(content);
        auto leading = platform::NSLayoutConstraint::constraintWithItem(
            content, platform::NSLayoutAttribute::Leading, platform::NSLayoutRelation::Equal, holder,
            platform::NSLayoutAttribute::Leading, 1, 8);
        auto trailing = platform::NSLayoutConstraint::constraintWithItem(
            holder, platform::NSLayoutAttribute::Trailing, platform::NSLayoutRelation::Equal, content,
            platform::NSLayoutAttribute::Trailing, 1, 8);
        holder->addConstraints({leading, trailing});

        auto master = std::make_shared<MasterViewContainer>();
        master->setContainerView(content);
        master->view();
        EXPECT_DOUBLE_EQ(trailing->constant(), c.expected);
        EXPECT_DOUBLE_EQ(leading->constant(), 8.0) << "only the trailing edge moves";
    }
}

TEST_F(MasterViewContainerTest, AHolderWithoutContentLoadsOnATablet) {
    useTablet();
    auto master = std::make_shared<MasterViewContainer>();
    master->view();
    EXPECT_FALSE(master->containerView());
}

}  // namespace
}  // namespace kestrin::test
