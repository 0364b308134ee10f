/*
 * Gives a label a blurred look by hiding its own text and laying an effect view with a white copy
 * of the label on top. The effect view is found again by its tag, so setVibrancyOn can be called
 * repeatedly without stacking overlays. Switching on and off both begin with the same clean-up.
 */
#include "ui/common/UILabel+appearance.h"

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIVisualEffectView.h"

using platform::UIColor;
using platform::UILabel;

namespace appearance {

std::shared_ptr<UILabel> fakeUILabel(const std::shared_ptr<UILabel>& label) {
    if (!label) return nullptr;
    auto fake = std::make_shared<UILabel>(label->bounds());
    fake->setText(label->text());
    fake->setFont(label->font());
    fake->setTextAlignment(label->textAlignment());
    fake->setBackgroundColor(label->backgroundColor());
    fake->setTextColor(UIColor::whiteColor());
    fake->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    return fake;
}

void setVibrancyOn(const std::shared_ptr<UILabel>& label, bool on,
                   const std::shared_ptr<platform::UIVisualEffect>& effect) {
    if (!label) return;
    // Only its own subview: a deeper view with the tag belongs to someone else.
    for (const auto& subview : label->subviews()) {
        if (subview->tag() == kVibrancyEffectViewTag) {
            // The loop ends right after the removal instead of walking on over a changed list.
            subview->removeFromSuperview();
            break;
        }
    }
    label->setTextColor(UIColor::whiteColor());
    if (!on) return;
    // Clear text keeps the original from showing through beneath the copy, which sets its own
    // white colour.
    label->setTextColor(UIColor::clearColor());
    auto effectView = platform::UIVisualEffectView::make(effect, label->bounds());
    effectView->setTag(kVibrancyEffectViewTag);
    effectView->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                    platform::UIViewAutoresizingFlexibleHeight);
    // The text and font are copied at this moment, so run setVibrancyOn again after changing them
    // on the label.
    effectView->contentView()->addSubview(fakeUILabel(label));
    label->addSubview(effectView);
}

void setVibrancyOn(const std::shared_ptr<UILabel>& label, bool on) {
    setVibrancyOn(label, on, platform::UIBlurEffect::effectWithStyle(platform::UIBlurEffectStyle::Dark));
}

}  // namespace appearance
