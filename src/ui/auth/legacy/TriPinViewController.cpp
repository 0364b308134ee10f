/*
 * Lays out a keypad, deals its key pictures and animates three zone pictures open and shut.
 * viewDidLoad makes the key buttons, deals the keys, then has initKeyPad join the two by tag. A
 * press looks its key up by the same tag, makes three zone buttons of zero size and has
 * openTriPinButton enlarge them; the action of each zone button ends in closeTriPinButton. Button
 * closures hold the controller weakly, since the controller owns the view that holds the buttons.
 */
#include "ui/auth/legacy/TriPinViewController.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "ui/auth/legacy/TriPinButton.h"
#include "ui/auth/legacy/TriPinController.h"

namespace kestrin {
namespace {

using platform::CGRectMake;

}  // namespace

void TriPinViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    auto root = view();
    const double width = root->bounds().size.width;
    root->setBackgroundColor(platform::UIColor::colorWithWhite(0.15, 1));
    // The interface file: a background, a pad and ten key buttons tagged 0 to 9.
    backgroundImageView_ = std::make_shared<platform::UIImageView>(root->bounds());
    // A view's tag is 0 unless set, which is also the tag of key 0; -1 keeps the two plain views
    // out of the key range.
    backgroundImageView_->setTag(-1);
    root->addSubview(backgroundImageView_);
    padView_ = std::make_shared<platform::UIView>(CGRectMake((width - 280) / 2, 120, 280, 330));
    padView_->setTag(-1);
    root->addSubview(padView_);
    std::weak_ptr<TriPinViewController> weak = std::static_pointer_cast<TriPinViewController>(shared_from_this());
    for (long tag = 0; tag < 10; ++tag) {
        auto key = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
        // Key 0 sits alone below the middle column. The others fill rows of three: tag 6 gives
        // column 5 % 3 = 2 and row 5 / 3 = 1, so its y is 130 + 75 = 205.
        const long column = tag == 0 ? 1 : (tag - 1) % 3;
        const long row = tag == 0 ? 3 : (tag - 1) / 3;
        // The keys are added to root rather than to the pad, because initKeyPad looks only at
        // root's direct subviews. The pad's x offset therefore has to be added here.
        key->setFrame(CGRectMake(padView_->frame().origin.x + 10 + 90.0 * static_cast<double>(column),
                                 130 + 75.0 * static_cast<double>(row), 80, 55));
        key->setTag(tag);
        key->setAccessibilityLabel("Key " + std::to_string(tag));
        key->addTarget(nullptr, "keyPadButtonPressed:", [weak, tag](platform::UIControl&) {
            if (auto self = weak.lock()) self->keyPadButtonPressed(tag);
        }, platform::UIControlEventTouchUpInside);
        root->addSubview(key);
    }
    // The deal must come before initKeyPad, which finds no key in an empty list and would leave
    // the buttons without pictures.
    triPinKeyPad_ = TriPinController::RandomKeypad(random_ ? random_ : TripinKeypad::systemRandomSource());
    initKeyPad();
}

void TriPinViewController::initKeyPad() {
    for (const auto& sub : view()->subviews()) {
        auto button = std::dynamic_pointer_cast<platform::UIButton>(sub);
        if (!button) continue;
        if (auto key = getTriPinButtonAtIndex(button->tag())) button->setImage(key->keyImage(), platform::UIControlStateNormal);
    }
}

// Null for an index outside the deal, and so for every index before the view has loaded. The sign
// is tested before the cast, which would turn -1 into a huge value.
std::shared_ptr<TriPinButton> TriPinViewController::getTriPinButtonAtIndex(long index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= triPinKeyPad_.size()) return nullptr;
    return triPinKeyPad_[static_cast<std::size_t>(index)];
}

std::shared_ptr<platform::UIButton> TriPinViewController::zoneButton(const std::shared_ptr<platform::UIImage>& image,
                                                                      const char* label,
                                                                      void (TriPinViewController::*action)()) {
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    button->setImage(image, platform::UIControlStateNormal);
    button->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    // Zero size gives the opening animation a start to grow from.
    button->setFrame(platform::CGRectZero);
    button->setAccessibilityLabel(std::string(label));
    std::weak_ptr<TriPinViewController> weak = std::static_pointer_cast<TriPinViewController>(shared_from_this());
    button->addTarget(nullptr, label, [weak, action](platform::UIControl&) {
        if (auto self = weak.lock()) ((*self).*action)();
    }, platform::UIControlEventTouchUpInside);
    view()->addSubview(button);
    return button;
}

void TriPinViewController::keyPadButtonPressed(long tag) {
    auto key = getTriPinButtonAtIndex(tag);
    if (!key) return;
    isSetupMode_ = true;
    // The buttons of earlier presses stay behind at zero size.
    setupColorButton_ = zoneButton(key->setupColorImage(), "Colour zone", &TriPinViewController::setupColorButtonPressed);
    setupLogoButton_ = zoneButton(key->setupLogoImage(), "Shape zone", &TriPinViewController::setupLogoButtonPressed);
    setupKeyNumberButton_ =
        zoneButton(key->setupKeyNumberImage(), "Digit zone", &TriPinViewController::setupKeyNumberButtonPressed);
    openTriPinButton();
}

// All three buttons get the same frame, so they overlap with the digit zone on top, as it was
// added last. The block captures copies of the pointers and keeps to these buttons even if a later
// press replaces the members.
void TriPinViewController::openTriPinButton() {
    const platform::CGRect b = view()->bounds();
    const platform::CGRect open = CGRectMake(platform::CGRectGetMidX(b), platform::CGRectGetMidY(b), 240, 150);
    auto buttons = std::vector<std::shared_ptr<platform::UIButton>>{setupColorButton_, setupLogoButton_, setupKeyNumberButton_};
    platform::UIView::animateWithDuration(kZoneAnimationDuration, [buttons, open] {
        for (const auto& button : buttons) button->setFrame(open);
    });
}

void TriPinViewController::closeTriPinButton() {
    auto buttons = std::vector<std::shared_ptr<platform::UIButton>>{setupColorButton_, setupLogoButton_, setupKeyNumberButton_};
    platform::UIView::animateWithDuration(kZoneAnimationDuration, [buttons] {
        // The zone actions are public and can run before any key press, when these pointers are
        // still null.
        for (const auto& button : buttons)
            if (button) button->setFrame(platform::CGRectZero);
    });
}

}  // namespace kestrin
