/*
 * Builds the panel's view tree when the view loads and leaves what depends on the current category
 * to update. The buttons are created without titles, so the panel is ready to show only once
 * update has run after loading. Whether the category password is set up decides the titles, the
 * second button's visibility and where a tap on the first one leads. Taps end in calls on a weakly
 * held delegate; this controller opens nothing itself.
 */
#include "ui/auth/CategoryDoubleProtectionViewController.h"

#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassCategory.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/LockIconImages.h"
#include "ui/common/BlurImageManager.h"
#include "ui/common/UIView+UTIL.h"

namespace kestrin {

void CategoryDoubleProtectionViewController::viewDidLoad() {
    auto root = view();
    const platform::CGRect b = root->bounds();
    const double width = b.size.width;
    root->setBackgroundColor(AuthColors::lightBackground());
    root->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    backgroundImageView_ = std::make_shared<platform::UIImageView>(b);
    backgroundImageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    backgroundImageView_->setAutoresizingMask(root->autoresizingMask());
    root->addSubview(backgroundImageView_);

    const auto dim = platform::UIColor::colorWithWhite(0, 0.7);
    explanationContainer_ = std::make_shared<platform::UIView>(platform::CGRectMake(20, b.size.height * 0.2, width - 40, 260));
    explanationContainer_->layer()->cornerRadius = 8.0;
    explanationContainer_->setBackgroundColor(platform::UIColor::clearColor());
    root->addSubview(explanationContainer_);
    // The frames below are in the container's coordinates, and inner is its width. With a view 320
    // wide, inner is 280 and the icon runs from 280 / 2 - 30 = 110 to 170, which centres it.
    const double inner = width - 40;
    secureIcon_ = std::make_shared<platform::UIImageView>(platform::CGRectMake(inner / 2 - 30, 10, 60, 60));
    secureIcon_->setImage(LockIconImages::lockImage(false, dim, 60));
    explanationContainer_->addSubview(secureIcon_);
    explanationLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(10, 80, inner - 20, 50));
    explanationLabel_->setText(std::string(kExplanation));
    explanationLabel_->setNumberOfLines(0);
    explanationLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    explanationLabel_->setTextColor(dim);
    explanationContainer_->addSubview(explanationLabel_);
    separatorView_ = std::make_shared<platform::UIView>(platform::CGRectMake(10, 142, inner - 20, 1));
    separatorView_->setBackgroundColor(platform::UIColor::colorWithWhite(0, 0.2));
    explanationContainer_->addSubview(separatorView_);

    // The tap handlers get a weak reference because this controller owns the buttons, and a strong
    // one would keep both alive in a cycle. The controller must already be owned by a shared_ptr
    // when its view loads.
    auto weak = std::weak_ptr<CategoryDoubleProtectionViewController>(sharedAs<CategoryDoubleProtectionViewController>());
    // Capturing locals by reference works because makeButton is only called within this method.
    // The tap handler outlives it, so that one copies weak and action.
    auto makeButton = [&](double y, void (CategoryDoubleProtectionViewController::*action)()) {
        auto button = platform::UIButton::buttonWithType(platform::UIButtonType::System);
        button->setFrame(platform::CGRectMake(10, y, inner - 20, 40));
        button->setTitleColor(AuthColors::mainTintForLightBackground(), platform::UIControlStateNormal);
        button->addTarget(nullptr, "pressed:", [weak, action](platform::UIControl&) {
            if (auto self = weak.lock()) ((*self).*action)();
        }, platform::UIControlEventTouchUpInside);
        explanationContainer_->addSubview(button);
        return button;
    };
    // The two 40-high buttons span 156 to 196 and 204 to 244, within the container's height of
    // 260.
    enterOrSetupPasscodeButton_ = makeButton(156, &CategoryDoubleProtectionViewController::enterOrSetupPasscodeButtonPressed);
    changePasscodeButton_ = makeButton(204, &CategoryDoubleProtectionViewController::changePasscodeButtonPressed);
    UTIL::translateView(root);
}

void CategoryDoubleProtectionViewController::update() {
    updateBackground();
    // The buttons are null until viewDidLoad has made them, so an earlier call must stop here.
    if (!isViewLoaded()) return;
    const bool setUp = PasswordClass::categoryPassword()->isPasswordSetup();
    enterOrSetupPasscodeButton_->setTitle(platform::NSLocalizedString(setUp ? "Enter" : "Setup Password"),
                                          platform::UIControlStateNormal);
    changePasscodeButton_->setTitle(platform::NSLocalizedString("Change Password"), platform::UIControlStateNormal);
    changePasscodeButton_->setHidden(!setUp);
}

void CategoryDoubleProtectionViewController::updateBackground() {
    if (!backgroundImageView_) return;
    // Stays null on a device that is not a phone, without a current category, or when the category
    // names no background. Setting null at the end then clears the picture of a previous category.
    std::shared_ptr<platform::UIImage> image;
    const bool phone = platform::UIDevice::currentDevice()->userInterfaceIdiom() == platform::UIUserInterfaceIdiom::Phone;
    if (phone) {
        auto category = CurrentCategoryManager::sharedInstance()->category();
        if (auto name = category ? category->backgroundForiPad() : std::nullopt)
            image = BlurImageManager::imageNamed(*name, 1);
    }
    backgroundImageView_->setImage(image);
}

void CategoryDoubleProtectionViewController::enterOrSetupPasscodeButtonPressed() {
    auto delegate = delegate_.lock();
    if (!delegate) return;
    // The password state is read again at the tap, so the route follows the present state even if
    // the title dates from an earlier update.
    if (PasswordClass::categoryPassword()->isPasswordSetup()) delegate->enterCategoryPasscode();
    else delegate->setupCategoryPasscode();
}

void CategoryDoubleProtectionViewController::changePasscodeButtonPressed() {
    // No password check here: update hides this button while none is set up.
    if (auto delegate = delegate_.lock()) delegate->changeCategoryPasscode();
}

}  // namespace kestrin
