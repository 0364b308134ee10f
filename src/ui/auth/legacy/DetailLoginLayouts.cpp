/*
 * Builds the view tree of each login layout in code and stores in the controller's outlets the
 * views the screen works with later. build() picks one layout by the controller's nib name, then
 * adds the countdown label, progress bar and Cancel button that all layouts share. Taps and edits
 * travel back to the controller through wire(), or through a target of their own for the TriPin
 * keys; both hold the controller weakly. Besides the outlets, tags identify views: pattern dots,
 * the lines between them and keypad keys carry numbers, so a change of numbering must be matched
 * wherever those views are looked up.
 */
#include "ui/auth/legacy/DetailLoginLayouts.h"

#include <cmath>
#include <string>

#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UITextField.h"
#include "ui/auth/legacy/DetailLoginController.h"
#include "ui/auth/legacy/DetailLoginPictures.h"

namespace kestrin {
namespace {

using platform::CGRectMake;
using platform::UIColor;

using Action = void (*)(DetailLoginController&, platform::UIControl&);

// Action is a plain function pointer, so the lambdas passed here cannot capture anything; what
// they need must come from the controller or the sender.
void wire(DetailLoginController& controller, platform::UIControl& control, const char* selector, Action action,
          platform::UIControlEvents events = platform::UIControlEventTouchUpInside) {
    // The controller holds its view and the view holds its controls, so a strong pointer in the
    // target would close an ownership cycle and keep the screen alive. Once the controller is
    // gone, the lock below yields null and the event is dropped.
    std::weak_ptr<DetailLoginController> weak = controller.sharedAs<DetailLoginController>();
    control.addTarget(nullptr, selector, [weak, action](platform::UIControl& sender) {
        if (auto self = weak.lock()) action(*self, sender);
    }, events);
}

std::shared_ptr<platform::UIButton> button(const platform::CGRect& frame, const std::string& title) {
    auto b = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    b->setFrame(frame);
    b->setTitle(title, platform::UIControlStateNormal);
    b->setTitleColor(UIColor::whiteColor(), platform::UIControlStateNormal);
    return b;
}

std::shared_ptr<platform::UILabel> label(const platform::CGRect& frame, double size) {
    auto l = std::make_shared<platform::UILabel>(frame);
    l->setTextColor(UIColor::whiteColor());
    l->setTextAlignment(platform::NSTextAlignment::Center);
    l->setFont(platform::UIFont::systemFontOfSize(size));
    return l;
}

std::shared_ptr<platform::UITextField> secureField(const platform::CGRect& frame, platform::UIKeyboardType keyboard) {
    auto field = std::make_shared<platform::UITextField>(frame);
    field->setSecureTextEntry(true);
    field->setKeyboardType(keyboard);
    field->setTextColor(UIColor::blackColor());
    field->setAutocorrectionType(platform::UITextAutocorrectionType::No);
    return field;
}

// The corner radius is half the width, so the result is a circle only for a square frame: 60 by 60
// gives a radius of 30. Touches are turned off because discs are drawn marks, not controls.
std::shared_ptr<platform::UIView> disc(const platform::CGRect& frame, const UIColor& color, double alpha) {
    auto view = std::make_shared<platform::UIView>(frame);
    view->setBackgroundColor(color);
    view->layer()->cornerRadius = frame.size.width / 2;
    view->setAlpha(alpha);
    view->setUserInteractionEnabled(false);
    return view;
}

void buildFourDigit(DetailLoginController& c, platform::UIView& root, DetailLoginOutlets& o) {
    o.codeImage = std::make_shared<platform::UIImageView>(CGRectMake(60, 140, 200, 40));
    root.addSubview(o.codeImage);
    o.iphoneTextField = secureField(CGRectMake(60, 200, 200, 36), platform::UIKeyboardType::NumberPad);
    o.iphoneTextField->setBorderStyle(platform::UITextBorderStyle::RoundedRect);
    o.iphoneTextField->setPlaceholder("4-digit code");
    // EditingChanged fires after each user edit, deletions and pastes included, and the handler
    // gets the whole text rather than the last digit. The sender is the control being wired, a
    // UITextField here, which is what makes the static_cast valid.
    wire(c, *o.iphoneTextField, "textFieldiPhoneChanged:", [](DetailLoginController& self, platform::UIControl& sender) {
        self.textFieldiPhoneChanged(static_cast<platform::UITextField&>(sender).text());
    }, platform::UIControlEventEditingChanged);
    root.addSubview(o.iphoneTextField);
}

void buildLongPassword(DetailLoginController& c, platform::UIView& root, DetailLoginOutlets& o) {
    // The children's frames are relative to this holder: the field at (10, 5) lies at (30, 165) in
    // the root view. The background goes in first so that it stays behind the text.
    o.passwordPlaceHolder = std::make_shared<platform::UIView>(CGRectMake(20, 160, 280, 50));
    o.passwordFieldBackground = std::make_shared<platform::UIImageView>(CGRectMake(0, 0, 280, 50));
    o.passwordPlaceHolder->addSubview(o.passwordFieldBackground);
    o.passwordField = secureField(CGRectMake(10, 5, 265, 40), platform::UIKeyboardType::Default);
    o.passwordField->setPlaceholder("Password");
    o.passwordField->setReturnKeyType(platform::UIReturnKeyType::Done);
    wire(c, *o.passwordField, "textDidChanged:", [](DetailLoginController& self, platform::UIControl& sender) {
        self.textDidChanged(static_cast<platform::UITextField&>(sender).text());
    }, platform::UIControlEventEditingChanged);
    o.passwordPlaceHolder->addSubview(o.passwordField);
    root.addSubview(o.passwordPlaceHolder);
}

// Nine dots 90 points apart; a line between every pair of dots.
void buildPattern(platform::UIView& root, DetailLoginOutlets& o) {
    o.patternKeyboard = std::make_shared<platform::UIView>(CGRectMake(0, 110, 320, 400));
    // Dots are numbered 1 to 9 by rows from the top left. Dot 6 has column 5 % 3 = 2 and row 5 / 3
    // = 1, so its centre is (250, 160). The line and disc holders both start at the keyboard's
    // origin, so the same centres fit rings, lines and lit discs.
    auto centre = [](long dot) {
        return platform::CGPoint{70 + 90.0 * static_cast<double>((dot - 1) % 3), 70 + 90.0 * static_cast<double>((dot - 1) / 3)};
    };
    for (long dot = 1; dot <= 9; ++dot) {
        const auto p = centre(dot);
        auto ring = disc(CGRectMake(p.x - 30, p.y - 30, 60, 60), UIColor::colorWithWhite(1, 0.18), 1);
        o.patternKeyboard->addSubview(ring);
    }
    o.linePlaceHolder = std::make_shared<platform::UIView>(CGRectMake(0, 0, 320, 320));
    o.linePlaceHolder->setUserInteractionEnabled(false);
    // Each unordered pair gets one line, 36 in all, and low is always the smaller dot. A stroke
    // from 5 to 2 therefore has to look for tag 25, since no line is tagged 52.
    for (long low = 1; low <= 9; ++low) {
        for (long high = low + 1; high <= 9; ++high) {
            const auto a = centre(low), b = centre(high);
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            auto line = std::make_shared<platform::UIView>(CGRectMake(0, 0, length, 6));
            line->setBackgroundColor(UIColor::colorWithRed(0, 0.77, 1, 1));
            // A bar as long as the gap between the dots is centred on their midpoint and then
            // turned about its own centre. For dots 1 and 5 the length is about 127.3, the
            // midpoint (115, 115) and the angle 45 degrees. The plain frame is set before the
            // rotation because UIKit leaves the frame undefined under a transform.
            line->setCenter({(a.x + b.x) / 2, (a.y + b.y) / 2});
            line->setTransform(platform::CGAffineTransformMakeRotation(std::atan2(b.y - a.y, b.x - a.x)));
            line->setTag(10 * low + high);
            line->setAlpha(0);
            o.linePlaceHolder->addSubview(line);
        }
    }
    o.patternKeyboard->addSubview(o.linePlaceHolder);
    // Added after the lines, so a lit disc covers the line ends that meet at its dot. The discs
    // start at alpha 0, which leaves just the faint rings visible.
    o.roundPlaceHolder = std::make_shared<platform::UIView>(CGRectMake(0, 0, 320, 320));
    o.roundPlaceHolder->setUserInteractionEnabled(false);
    for (long dot = 1; dot <= 9; ++dot) {
        const auto p = centre(dot);
        auto lit = disc(CGRectMake(p.x - 30, p.y - 30, 60, 60), UIColor::colorWithRed(0, 0.77, 1, 1), 0);
        lit->setTag(dot);
        o.roundPlaceHolder->addSubview(lit);
    }
    o.patternKeyboard->addSubview(o.roundPlaceHolder);
    o.passwordLabel = label(CGRectMake(20, 340, 280, 30), 22);
    o.patternKeyboard->addSubview(o.passwordLabel);
    // With interaction off, hit testing skips the keyboard and everything in it, so strokes land
    // on the view behind and can reach the controller's touch methods through the responder chain.
    o.patternKeyboard->setUserInteractionEnabled(false);
    root.addSubview(o.patternKeyboard);
}

void buildWheel(DetailLoginController& c, platform::UIView& root, DetailLoginOutlets& o) {
    o.viewForWheel = std::make_shared<platform::UIView>(CGRectMake(0, 90, 320, 480));
    o.currentNumberWheelLabel = label(CGRectMake(0, 0, 320, 44), 30);
    o.viewForWheel->addSubview(o.currentNumberWheelLabel);
    o.viewForCicle = std::make_shared<platform::UIView>(CGRectMake(10, 50, 300, 300));
    o.viewForWheel->addSubview(o.viewForCicle);
    o.imageViewForWheel = std::make_shared<platform::UIImageView>(CGRectMake(10, 10, 280, 280));
    o.imageViewForWheel->setImage(DetailLoginPictures::imageNamed(DetailLoginPictures::kWheelImageName));
    o.imageViewForWheel->setUserInteractionEnabled(false);
    // The fixed marker the numbers are read under.
    auto marker = std::make_shared<platform::UIView>(CGRectMake(157, 44, 6, 28));
    // The marker spans x 157 to 163, centred on the 320-point width, and overlaps the top of the
    // wheel's holder, which begins at y 50. It is added after that holder to be drawn above it,
    // and ignores touches so that a drag starting there still reaches the wheel.
    marker->setBackgroundColor(UIColor::colorWithRed(1, 0.25, 0.2, 1));
    marker->setUserInteractionEnabled(false);
    o.viewForWheel->addSubview(marker);
    for (std::size_t i = 0; i < o.leds.size(); ++i) {
        o.leds[i] = std::make_shared<platform::UIImageView>(CGRectMake(78 + 44.0 * static_cast<double>(i), 366, 24, 24));
        o.leds[i]->setImage(DetailLoginPictures::imageNamed("OffLed.png"));
        o.viewForWheel->addSubview(o.leds[i]);
    }
    o.wheelCancelButton = button(CGRectMake(100, 404, 120, 40), "Erase");
    wire(c, *o.wheelCancelButton, "wheelCancelButtonPressed:",
         [](DetailLoginController& self, platform::UIControl&) { self.wheelCancelButtonPressed(); });
    o.viewForWheel->addSubview(o.wheelCancelButton);
    root.addSubview(o.viewForWheel);
}

// The ten keys come first and the placeholder (tag 100) ends them: the keys
// get their pictures in order up to it.
void buildTriPin(DetailLoginController& c, platform::UIView& root, DetailLoginOutlets& o) {
    o.backgroundImageView = std::make_shared<platform::UIImageView>(root.bounds());
    // A view's default tag is 0, which is also the tag of key 0; -1 keeps the backdrop and the pad
    // from being taken for that key.
    o.backgroundImageView->setTag(-1);
    root.addSubview(o.backgroundImageView);
    o.padView = std::make_shared<platform::UIView>(CGRectMake(20, 150, 280, 330));
    o.padView->setTag(-1);
    o.padView->setBackgroundColor(UIColor::colorWithWhite(1, 0.08));
    o.padView->layer()->cornerRadius = 12;
    root.addSubview(o.padView);
    for (long tag = 0; tag < 10; ++tag) {
        auto key = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
        // Keys 1 to 9 fill three rows and 0 sits alone in the middle of a fourth. Key 5 gets
        // column 1 and row 1, so its origin is (120, 238); key 0 gets column 1 and row 3, at (120,
        // 394). The offsets are in root coordinates because the keys are siblings of the pad, not
        // its children.
        const long column = tag == 0 ? 1 : (tag - 1) % 3;
        const long row = tag == 0 ? 3 : (tag - 1) / 3;
        key->setFrame(CGRectMake(30 + 90.0 * static_cast<double>(column), 160 + 78.0 * static_cast<double>(row), 80, 55));
        key->setTag(tag);
        key->setAccessibilityLabel("Key " + std::to_string(tag));
        // The target captures the key's number, which the function pointer taken by wire() could
        // not carry, so it is registered directly with the same weak hold on the controller.
        std::weak_ptr<DetailLoginController> weak = c.sharedAs<DetailLoginController>();
        key->addTarget(nullptr, "keyPadButtonPressed:", [weak, tag](platform::UIControl&) {
            if (auto self = weak.lock()) self->keyPadButtonPressed(tag);
        }, platform::UIControlEventTouchUpInside);
        root.addSubview(key);
    }
    o.triPinLoginPlaceHolder = std::make_shared<platform::UIImageView>(CGRectMake(60, 96, 200, 40));
    o.triPinLoginPlaceHolder->setTag(100);
    root.addSubview(o.triPinLoginPlaceHolder);
    auto back = button(CGRectMake(30, 490, 120, 40), "Back");
    back->setTag(101);
    wire(c, *back, "returnButtonPressed:", [](DetailLoginController& self, platform::UIControl&) { self.returnButtonPressed(); });
    root.addSubview(back);
    auto clear = button(CGRectMake(170, 490, 120, 40), "Clear");
    clear->setTag(102);
    wire(c, *clear, "cancelButtonPressed:", [](DetailLoginController& self, platform::UIControl&) { self.cancelButtonPressed(); });
    root.addSubview(clear);
}

// Tags 103 to 105 continue after the TriPin layout's 100 to 102, so these views cannot be mistaken
// for its keys, which end at 9.
void buildCommon(DetailLoginController& c, platform::UIView& root, DetailLoginOutlets& o) {
    o.stillNSeconds = label(CGRectMake(20, 24, 280, 30), 20);
    o.stillNSeconds->setTag(103);
    root.addSubview(o.stillNSeconds);
    o.autodestructProgressBar = std::make_shared<platform::UIProgressView>();
    o.autodestructProgressBar->setFrame(CGRectMake(20, 62, 280, 4));
    o.autodestructProgressBar->setTag(104);
    root.addSubview(o.autodestructProgressBar);
    o.cancelButton = button(CGRectMake(100, 596, 120, 40), "Cancel");
    o.cancelButton->setTag(105);
    wire(c, *o.cancelButton, "returnMenuPressed", [](DetailLoginController& self, platform::UIControl&) { self.returnMenuPressed(); });
    root.addSubview(o.cancelButton);
}

}  // namespace

// Needs the controller's root view in place. One layout's outlets are filled and the others are
// left untouched, which is how the controller tells the layouts apart, so a builder must not set
// an outlet that marks another layout. A name that matches none gets the common controls alone.
void DetailLoginLayouts::build(DetailLoginController& controller) {
    auto root = controller.view();
    auto& o = controller.mutableOutlets();
    const std::string& name = controller.nibName();
    if (name == DetailLoginController::kFourDigitNib) buildFourDigit(controller, *root, o);
    else if (name == DetailLoginController::kLongPasswordNib) buildLongPassword(controller, *root, o);
    else if (name == DetailLoginController::kPatternNib || name == DetailLoginController::kPatternPhoneNib) buildPattern(*root, o);
    else if (name == DetailLoginController::kWheelNib) buildWheel(controller, *root, o);
    else if (name == DetailLoginController::kTriPinNib) buildTriPin(controller, *root, o);
    buildCommon(controller, *root, o);
}

}  // namespace kestrin
