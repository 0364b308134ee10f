/*
 * Shows a login and a password as two buttons beside a close button, in a panel that slides up out
 * of view and back. panelWithFrame() must come first, since the other methods use the buttons it
 * adds; setActions() then connects them. initShowLoginAndPassword() fills in the values and leaves
 * the panel hidden until showLoginAndPasswordWithAnimation() is called. Sliding changes the
 * transform and the hidden flag, never the frame.
 */
#include "ui/browser/LoginPasswordPanel.h"

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "settings/UIFont+kestrin.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UIImageView+Colors.h"

namespace kestrin {

namespace {

constexpr double kPanelMargin = 12;
constexpr double kPanelRowHeight = 36;
constexpr double kPanelCloseSize = 44;

// The flexible width lets a value use the extra room when the panel widens.
std::shared_ptr<platform::UIButton> panelValueButton(const platform::CGRect& frame) {
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    button->setFrame(frame);
    button->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    button->setContentHorizontalAlignment(platform::UIControlContentHorizontalAlignment::Left);
    return button;
}

}  // namespace

// Makes a view without buttons; panelWithFrame() adds them.
LoginPasswordPanel::LoginPasswordPanel(const platform::CGRect& frame) : platform::UIView(frame) {}

std::shared_ptr<LoginPasswordPanel> LoginPasswordPanel::panelWithFrame(const platform::CGRect& frame) {
    auto panel = std::make_shared<LoginPasswordPanel>(frame);
    panel->addButtons();
    return panel;
}

void LoginPasswordPanel::addButtons() {
    const auto frame = this->frame();
    setBackgroundColor(platform::UIColor::colorWithWhite(0.97, 1));
    // For a panel 320 wide this is 320 - 24 - 44 = 252, so the values end at 264. The close button
    // starts at 320 - 44 - 4 = 272, which leaves a gap of 8.
    const double width = frame.size.width - 2 * kPanelMargin - kPanelCloseSize;
    login_ = panelValueButton(platform::CGRectMake(kPanelMargin, 8, width, kPanelRowHeight));
    // The second row starts where the first ends, at 8 + 36 = 44.
    password_ = panelValueButton(platform::CGRectMake(kPanelMargin, 8 + kPanelRowHeight, width, kPanelRowHeight));
    addSubview(login_);
    addSubview(password_);
    auto close = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    close->setFrame(platform::CGRectMake(frame.size.width - kPanelCloseSize - 4, (kHeight - kPanelCloseSize) / 2, kPanelCloseSize,
                                         kPanelCloseSize));
    // With a flexible left margin the button keeps its distance of 4 from the right edge.
    close->setAutoresizingMask(platform::UIViewAutoresizingFlexibleLeftMargin);
    close->setImage(platform::UIImage::imageNamed("close-icon"), platform::UIControlStateNormal);
    close->setAccessibilityLabel(platform::NSLocalizedString("Hide"));
    addSubview(close);
    // Held weakly, as the subview list keeps the button alive; each use locks it first.
    close_ = close;
}

void LoginPasswordPanel::setActions(Actions actions) {
    actions_ = std::move(actions);
    // The handlers capture copies of the callbacks and not the panel, so the buttons hold no
    // reference back to their owner. An action left empty makes its tap do nothing.
    auto copyLogin = actions_.copyLogin;
    auto copyPassword = actions_.copyPassword;
    auto close = actions_.close;
    login_->addTarget(nullptr, "copyLoginToClipboard", [copyLogin](platform::UIControl&) { if (copyLogin) copyLogin(); },
                      platform::UIControlEventTouchUpInside);
    password_->addTarget(nullptr, "copyPasswordToClipboard",
                         [copyPassword](platform::UIControl&) { if (copyPassword) copyPassword(); },
                         platform::UIControlEventTouchUpInside);
    if (auto button = close_.lock())
        button->addTarget(nullptr, "toggleLoginAndPassword:", [close](platform::UIControl&) { if (close) close(); },
                          platform::UIControlEventTouchUpInside);
}

void LoginPasswordPanel::initShowLoginAndPassword(const std::string& login, const std::string& password) {
    // Read at each call, so a changed tint takes effect the next time values are filled in.
    const auto tint = AppearanceManager::sharedInstance()->mainTintColor();
    // Each branch sets title, font and colour, because the panel can be filled again and would
    // otherwise keep the look of the previous value. Grey sets the placeholder apart from a real
    // login.
    if (login.empty()) {
        login_->setTitle(platform::NSLocalizedString("No Login"), platform::UIControlStateNormal);
        login_->titleLabel()->setFont(customCaption1());
        login_->setTitleColor(platform::UIColor::lightGrayColor(), platform::UIControlStateNormal);
    } else {
        login_->setTitle(login, platform::UIControlStateNormal);
        login_->titleLabel()->setFont(customBody());
        login_->setTitleColor(platform::UIColor::blackColor(), platform::UIControlStateNormal);
    }
    if (password.empty()) {
        password_->setTitle(platform::NSLocalizedString("No Password"), platform::UIControlStateNormal);
        password_->titleLabel()->setFont(customBody());
        password_->setTitleColor(platform::UIColor::lightGrayColor(), platform::UIControlStateNormal);
    } else {
        // The panel shows the password in clear: the user opened it for that.
        password_->setTitle(password, platform::UIControlStateNormal);
        password_->titleLabel()->setFont(customBody());
        password_->setTitleColor(tint, platform::UIControlStateNormal);
    }
    // The icon takes the same tint as the password, provided that the button still exists and has
    // an image view.
    if (auto button = close_.lock(); button && button->imageView()) Colors::colorWith(button->imageView(), tint);
    // Sets the starting position without animation, so the first showing slides down from above.
    hideLoginAndPasswordWithAnimation(false);
}

void LoginPasswordPanel::hideLoginAndPasswordWithAnimation(bool animated) {
    // A translation leaves the size alone, so the height is the same if the panel is already up.
    const double height = frame().size.height;
    std::weak_ptr<platform::UIView> weak = sharedAs<platform::UIView>();
    auto apply = [weak, height] {
        // A panel 80 high moves by -80, which puts its lower edge where its upper edge was.
        if (auto panel = weak.lock()) panel->setTransform(platform::CGAffineTransformMakeTranslation(0, -height));
    };
    // Once up, the panel is hidden too: its values are out of sight and out of the screen's text.
    auto hide = [weak](bool) {
        // If the panel is shown again while it slides up, its transform is back to identity and
        // `ty` is 0 when this completion runs, so the check keeps it visible.
        if (auto panel = weak.lock(); panel && panel->transform().ty < 0) panel->setHidden(true);
    };
    if (animated) {
        platform::UIView::animateWithDuration(kAnimationDuration, apply, hide);
    } else {
        apply();
        // Has to follow apply(), since it hides the panel only after finding it moved up. Its
        // argument is ignored.
        hide(true);
    }
}

void LoginPasswordPanel::showLoginAndPasswordWithAnimation(bool animated) {
    // Comes before the animation, because a hidden view would slide down unseen.
    setHidden(false);
    // The animation may outlive the panel, so it holds it weakly.
    std::weak_ptr<platform::UIView> weak = sharedAs<platform::UIView>();
    auto apply = [weak] {
        if (auto panel = weak.lock()) panel->setTransform(platform::CGAffineTransformIdentity);
    };
    if (animated) {
        platform::UIView::animateWithDuration(kAnimationDuration, apply);
    } else {
        apply();
    }
}

}  // namespace kestrin
