/*
 * Cross-fades between a view's own subviews and an overlay laid on top, changing only their alpha.
 * cover adds the overlay that lift later removes, so both need the same pair of views.
 */
#include "ui/auth/OverlayCover.h"

#include "platform/uikit/UIView.h"

namespace kestrin {

void OverlayCover::cover(const std::shared_ptr<platform::UIView>& root,
                         const std::shared_ptr<platform::UIView>& overlay, std::function<void()> completion) {
    overlay->setFrame(root->bounds());
    // Starts transparent and joins root before the animation, so the loop below finds it there and
    // fades it in.
    overlay->setAlpha(0);
    root->addSubview(overlay);
    platform::UIView::animateWithDuration(
        kFadeDuration,
        [root, overlay] {
            for (const auto& sub : root->subviews()) sub->setAlpha(sub == overlay ? 1 : 0);
        },
        [completion = std::move(completion)](bool) {
            if (completion) completion();
        });
}

void OverlayCover::lift(const std::shared_ptr<platform::UIView>& root,
                        const std::shared_ptr<platform::UIView>& overlay, std::function<void()> completion) {
    platform::UIView::animateWithDuration(
        kFadeDuration,
        [root, overlay] {
            for (const auto& sub : root->subviews()) {
                // Untagged views go to full alpha whatever they had before the cover, so one meant
                // to stay invisible needs the tag.
                if (sub == overlay) sub->setAlpha(0);
                else if (sub->tag() != kStayHiddenTag) sub->setAlpha(1);
            }
        },
        [overlay, completion = std::move(completion)](bool) {
            overlay->removeFromSuperview();
            if (completion) completion();
        });
}

}  // namespace kestrin
