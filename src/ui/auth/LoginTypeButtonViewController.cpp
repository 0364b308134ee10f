/*
 * Lays out one button per available login type and reports the one pressed. The list in content_
 * ties the steps together: viewDidLoad fills it and gives each button its index as tag,
 * setupButtons uses the tag to find the icon and title, and buttonPressed uses it to find the type
 * to report. The list must therefore keep its order once the buttons exist.
 */
#include "ui/auth/LoginTypeButtonViewController.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "store/PasswordClass.h"

namespace kestrin {
namespace {

using platform::CGRectMake;

// With the gaps added in viewDidLoad, columns are 152 points apart and rows 140.
constexpr double kButtonWidth = 140;
constexpr double kButtonHeight = 120;

}  // namespace

void LoginTypeButtonViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    auto root = view();
    root->setBounds(CGRectMake(0, 0, 320, 650));
    // Read only here, so setIsDisplayInPopOver has to be called before the view loads.
    if (isDisplayInPopOver_) setPreferredContentSize({320, 650});
    root->setBackgroundColor(platform::UIColor::clearColor());
    content_ = PasswordClass::availablePasswordTypeWithoutCombinationWheel();
    // The panel of the interface file: a button per entry, tagged by its place in the list.
    std::weak_ptr<LoginTypeButtonViewController> weak =
        std::static_pointer_cast<LoginTypeButtonViewController>(shared_from_this());
    for (std::size_t i = 0; i < content_.size(); ++i) {
        auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
        // Fills two columns row by row. Entry 0 sits at (14, 160); entry 3 is in column 1, row 1,
        // at (14 + 152, 160 + 140) = (166, 300), and its right edge at 306 leaves the same
        // 14-point margin in the 320-point width.
        button->setFrame(CGRectMake(14 + static_cast<double>(i % 2) * (kButtonWidth + 12),
                                    160 + static_cast<double>(i / 2) * (kButtonHeight + 20), kButtonWidth, kButtonHeight));
        button->setTag(static_cast<long>(i));
        const long tag = static_cast<long>(i);
        button->addTarget(nullptr, "buttonPressed:", [weak, tag](platform::UIControl&) {
            if (auto self = weak.lock()) self->buttonPressed(tag);
        }, platform::UIControlEventTouchUpInside);
        root->addSubview(button);
    }
    // Has to follow the loop, because it finds the buttons by walking the subviews.
    setupButtons();
    backgroundImageView_ = std::make_shared<platform::UIImageView>(root->bounds());
    backgroundImageView_->setBackgroundColor(platform::UIColor::colorWithWhite(0.92, 1));
    // Index 0 puts the background behind the buttons, which were added earlier and would otherwise
    // be covered.
    root->insertSubviewAtIndex(backgroundImageView_, 0);
}

void LoginTypeButtonViewController::setupButtons() {
    for (const auto& sub : view()->subviews()) {
        auto button = std::dynamic_pointer_cast<platform::UIButton>(sub);
        // Subviews that aren't buttons, and tags outside the list, are passed over before the tag
        // is used as an index.
        if (!button || button->tag() < 0 || static_cast<std::size_t>(button->tag()) >= content_.size()) continue;
        const platform::Value& entry = content_[static_cast<std::size_t>(button->tag())];
        button->setImage(platform::UIImage::imageNamed(entry["icon"].stringOr()), platform::UIControlStateNormal);
        button->setTitle(entry["description"].stringOr(), platform::UIControlStateNormal);
        button->setTitleColor(platform::UIColor::blackColor(), platform::UIControlStateNormal);
        button->setTitleColor(platform::UIColor::darkGrayColor(), platform::UIControlStateHighlighted);
        if (auto label = button->titleLabel()) {
            label->setFont(platform::UIFont::boldSystemFontOfSize(11));
            label->setTextAlignment(platform::NSTextAlignment::Center);
            // Zero lifts the line limit, so a long title wraps instead of being cut off.
            label->setNumberOfLines(0);
            label->shadowColor = platform::UIColor::whiteColor();
            label->shadowOffset = {0, 1};
        }
    }
}

// Public, so the tag is checked again here. Before the view loads the list is empty and every tag
// is ignored; a press after the delegate has gone does nothing either.
void LoginTypeButtonViewController::buttonPressed(long tag) {
    if (tag < 0 || static_cast<std::size_t>(tag) >= content_.size()) return;
    if (auto d = delegate_.lock()) d->loginTypeButtonViewControllerPasswordType(*this, content_[static_cast<std::size_t>(tag)]["action"].stringOr());
}

}  // namespace kestrin
