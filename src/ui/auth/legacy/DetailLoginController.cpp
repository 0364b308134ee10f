/*
 * Drives the code entry screens: four digits, long password, dot pattern, number wheel and picture
 * keys. The outlets present after loading decide which set-ups run. Digits, password and pattern
 * share codeText_, while the wheel and the keys keep lists of their own. A finished code goes to
 * the delegate through after(), which waits on the main queue and drops the work if the controller
 * is gone; the text copies handed over are wiped after the call. Two countdowns run beside the
 * entry, and door notifications take the keyboard focus away and give it back.
 */
#include "ui/auth/legacy/DetailLoginController.h"

#include <algorithm>
#include <cmath>

#include "common/DoorNotifications.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/AudioServices.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITouch.h"
#include "settings/SettingsKeys.h"
#include "store/AuthenticationManagement.h"
#include "store/Vault.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/LoginLockedViewController.h"
#include "ui/auth/legacy/CDCircle.h"
#include "ui/auth/legacy/CDCircleOverlayView.h"
#include "ui/auth/legacy/DetailLoginLayouts.h"
#include "ui/auth/legacy/DetailLoginPictures.h"
#include "ui/auth/legacy/LegacyFieldBackground.h"
#include "ui/auth/legacy/TriPinButton.h"
#include "ui/auth/legacy/TriPinColorButton.h"
#include "ui/auth/legacy/TriPinController.h"
#include "ui/auth/legacy/TriPinKeyNumberButton.h"
#include "ui/auth/legacy/TriPinLogoButton.h"
#include "ui/common/NavigationBarUtility.h"

namespace kestrin {
namespace {

using platform::CGRectMake;
using platform::UIColor;

constexpr platform::SystemSoundID kKeyClickSound = 1104;
constexpr double kWheelImageAngle = 1.6318828506146983;
const UIColor kGlowColor = UIColor::colorWithRed(0, 0.77, 1.0, 1.0);

// Zeroes a code's bytes before the text is dropped.
void wipe(std::string& text) {
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

bool isPad() {
    return platform::UIDevice::currentDevice()->userInterfaceIdiom() == platform::UIUserInterfaceIdiom::Pad;
}

std::string progressImageName(int count) {
    return count <= 0 ? "passwordKeyBackground.png" : "passwordKeyBackground_" + std::to_string(count) + ".png";
}

void setButton(platform::UIButton& button, bool enabled) {
    button.setEnabled(enabled);
    button.setHidden(!enabled);
}

}  // namespace

std::shared_ptr<DetailLoginController> DetailLoginController::make(const std::string& nibName) {
    return std::make_shared<DetailLoginController>(nibName);
}

// The timer and observer blocks hold weak references, so they do not keep the controller alive;
// what is still registered or typed is cleared here. Delayed work still pending finds the weak
// pointer expired and does nothing.
DetailLoginController::~DetailLoginController() {
    if (lockTimer_) lockTimer_->invalidate();
    for (const auto& observer : observers_) platform::NSNotificationCenter::defaultCenter().removeObserver(observer);
    wipe(codeText_);
    for (auto& field : passwordFields_) wipe(field);
    for (auto& name : triPinPartNames_) wipe(name);
}

std::weak_ptr<DetailLoginController> DetailLoginController::weakSelf() {
    return sharedAs<DetailLoginController>();
}

// The strong pointer taken when the time comes lasts for the whole of the work, so a delegate that
// lets go of the controller during its call does not destroy it midway.
void DetailLoginController::after(double seconds, std::function<void(DetailLoginController&)> work) {
    auto weak = weakSelf();
    platform::DispatchQueue::main()->after(seconds, [weak, work = std::move(work)] {
        if (auto self = weak.lock()) work(*self);
    });
}

bool DetailLoginController::guardsMainPasscode() {
    auto d = delegate();
    return d && d->isMasterPassword(*this);
}

void DetailLoginController::loadView() {
    auto root = std::make_shared<platform::UIView>(CGRectMake(0, 0, 320, 650));
    root->setBackgroundColor(UIColor::colorWithWhite(0.12, 1));
    setView(root);
    DetailLoginLayouts::build(*this);
}

void DetailLoginController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    observeDoor();
    if (mustBeLock_) {
        lockRemainingTime_ = kLockSeconds;
        auto weak = weakSelf();
        lockTimer_ = platform::NSTimer::scheduledTimerWithTimeInterval(1.0, true, [weak](platform::NSTimer&) {
            if (auto self = weak.lock()) self->decreaseTime();
        });
        // Called at once so that the label is filled before the first tick. It also counts down: a
        // start of 30 shows 29 now and reaches 0 after 29 ticks.
        decreaseTime();
    }
    if (outlets_.cancelButton)
        outlets_.cancelButton->setTitle(platform::NSLocalizedString("Cancel"), platform::UIControlStateNormal);
    view()->setBounds(CGRectMake(0, 0, 320, 650));
    if (isDisplayInPopOver_) {
        setPreferredContentSize({320, 650});
        auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Cancel"),
                                                                  platform::UIBarButtonItemStyle::Plain);
        auto weak = weakSelf();
        cancel->setTargetAction(weak, "returnMenuPressed", [weak](platform::UIBarButtonItem&) {
            if (auto self = weak.lock()) self->returnMenuPressed();
        });
        navigationItem()->setLeftBarButtonItem(cancel);
        navigationItem()->setHidesBackButton(true);
    }
    // The countdowns show only when switched on.
    if (outlets_.stillNSeconds) outlets_.stillNSeconds->setHidden(!mustBeLock_);
    if (outlets_.autodestructProgressBar) outlets_.autodestructProgressBar->setHidden(!mustAutoDestruct_);
    codeText_.clear();
    // A missing outlet skips its kind of entry, so the layout that was loaded selects what this
    // screen does.
    if (outlets_.passwordPlaceHolder) setUpLongPassword();
    if (outlets_.iphoneTextField) setUpFourDigit();
    if (outlets_.linePlaceHolder) setUpPattern();
    if (outlets_.viewForWheel) setUpWheel();
    if (outlets_.triPinLoginPlaceHolder) setUpTriPin();
    if (isPad() && outlets_.codeImage) outlets_.codeImage->setImage(DetailLoginPictures::imageNamed(progressImageName(0)));
    if (mustAutoDestruct_) {
        platform::NSNotificationCenter::defaultCenter().postNotificationName(kAutodestructionActivatedNotification, this);
        autodestuctionTime_ = kAutodestructionSeconds;
        timeDecrease();
    }
}

void DetailLoginController::observeDoor() {
    auto weak = weakSelf();
    auto& center = platform::NSNotificationCenter::defaultCenter();
    observers_.push_back(center.addObserverForName(kLockDoorWillCloseNotification, nullptr, [weak](const platform::NSNotification&) {
        auto self = weak.lock();
        if (!self || !self->guardsMainPasscode()) return;
        const auto& o = self->outlets_;
        // The four-digit field is preferred, the password field comes second. The field is
        // remembered as well as released, because the opening door gives the focus back to it; a
        // controller that does not guard the main passcode leaves its keyboard alone.
        self->responderBeforeDoorClose_ = o.iphoneTextField ? o.iphoneTextField : o.passwordField;
        if (self->responderBeforeDoorClose_) self->responderBeforeDoorClose_->resignFirstResponder();
    }));
    observers_.push_back(center.addObserverForName(kLockDoorDidOpenNotification, nullptr, [weak](const platform::NSNotification&) {
        auto self = weak.lock();
        if (!self || !self->guardsMainPasscode()) return;
        // A field already taken off the screen, as happens once its code is sent, must not bring
        // the keyboard back.
        if (self->responderBeforeDoorClose_ && self->responderBeforeDoorClose_->superview())
            self->responderBeforeDoorClose_->becomeFirstResponder();
    }));
}

void DetailLoginController::takeFocus(const std::shared_ptr<platform::UITextField>& field) {
    if (!guardsMainPasscode()) return;
    // Remembered before the login check: if the focus cannot be taken now, the block for the
    // opened door hands it to this field later.
    responderBeforeDoorClose_ = field;
    if (Vault::app()->authentication()->isLoggued() && field) field->becomeFirstResponder();
}

void DetailLoginController::viewDidAppear(bool animated) {
    platform::UIViewController::viewDidAppear(animated);
    // The superviews are checked when the delay is over, not before: a code sent in the meantime
    // has removed its field, and the keyboard must stay down.
    after(kKeyboardDelay, [](DetailLoginController& self) {
        if (self.outlets_.passwordField && self.outlets_.passwordField->superview()) self.outlets_.passwordField->becomeFirstResponder();
        if (self.outlets_.iphoneTextField && self.outlets_.iphoneTextField->superview()) self.outlets_.iphoneTextField->becomeFirstResponder();
    });
}

void DetailLoginController::viewWillDisappear(bool animated) {
    platform::UIViewController::viewWillDisappear(animated);
    if (outlets_.passwordField) outlets_.passwordField->resignFirstResponder();
    if (outlets_.iphoneTextField) outlets_.iphoneTextField->resignFirstResponder();
}

void DetailLoginController::viewDidDisappear(bool animated) {
    platform::UIViewController::viewDidDisappear(animated);
    if (lockTimer_) lockTimer_->invalidate();
}

// Strokes and wheel turns are drags themselves, so a swipe gesture would compete with the entry on
// these two screens.
bool DetailLoginController::allowSwipeGesture() const {
    return !outlets_.linePlaceHolder && !outlets_.viewForWheel;
}

void DetailLoginController::showDetailController() {
    if (!isPad() && outlets_.patternKeyboard) showPatternKeyboard(true);
    else view()->setAlpha(1);
}

void DetailLoginController::hideDetailController() {
    if (!isPad() && outlets_.patternKeyboard) {
        view()->setAlpha(1);
        showPatternKeyboard(false);
    } else {
        view()->setAlpha(0);
    }
}

// Both callers check that patternKeyboard is set; it is used here without a test. Shown means y =
// 0 and hidden means a shift by its own height, so a keyboard 400 high rests at y = 400. When it
// is already there no animation starts.
void DetailLoginController::showPatternKeyboard(bool show) {
    auto keyboard = outlets_.patternKeyboard;
    keyboard->setHidden(false);
    auto frame = keyboard->frame();
    const double y = show ? 0 : frame.size.height;
    if (frame.origin.y == y) return;
    platform::UIView::animateWithDuration(0.3, [keyboard, frame, y] {
        keyboard->setFrame(CGRectMake(0, y, frame.size.width, frame.size.height));
    });
}

// Countdowns.

void DetailLoginController::decreaseTime() {
    --lockRemainingTime_;
    if (outlets_.stillNSeconds)
        outlets_.stillNSeconds->setText(LoginLockedViewController::stillText(lockRemainingTime_));
    if (lockRemainingTime_ > 0) return;
    if (lockTimer_) lockTimer_->invalidate();
    sendEmptyCodeOnce();
}

void DetailLoginController::AllowChangePassword() { sendEmptyCodeOnce(); }

void DetailLoginController::sendEmptyCodeOnce() {
    if (hasBeenUnlock_) return;
    // Set before the delegate call, so the countdown and AllowChangePassword together send one
    // empty code at most, even if the delegate calls back in.
    hasBeenUnlock_ = true;
    if (auto d = delegate()) d->passwordEnteredFromController("", *this);
}

// With 10 seconds in total, 10 left gives a progress of 0 and 4 left gives 0.6. A step at 0 left
// still runs, so the bar can fill before the delegate hears of the end one step later. Each step
// is queued by after(), so the chain stops when the controller is destroyed and nothing is
// reported.
void DetailLoginController::timeDecrease() {
    if (autodestuctionTime_ >= 0) {
        if (outlets_.autodestructProgressBar)
            outlets_.autodestructProgressBar->setProgress(
                static_cast<float>((kAutodestructionSeconds - autodestuctionTime_) / kAutodestructionSeconds));
        autodestuctionTime_ -= kAutodestructionStep;
        after(kAutodestructionStep, [](DetailLoginController& self) { self.timeDecrease(); });
        return;
    }
    if (auto d = delegate()) d->autoDestructionCompleted(*this);
}

// Four-digit code and the key actions.

void DetailLoginController::setUpFourDigit() {
    if (outlets_.codeImage) outlets_.codeImage->setImage(DetailLoginPictures::imageNamed(progressImageName(0)));
    takeFocus(outlets_.iphoneTextField);
}

void DetailLoginController::inputKeyIn(const std::string& title) {
    codeText_ += title;
    codeDidChange();
}

void DetailLoginController::cancelKeyIn() {
    wipe(codeText_);
    codeDidChange();
}

void DetailLoginController::backwardKeyIn() {
    if (!codeText_.empty()) codeText_.pop_back();
    codeDidChange();
}

void DetailLoginController::textFieldiPhoneChanged(const std::string& text) {
    codeText_ = text;
    codeDidChange();
}

void DetailLoginController::codeDidChange() {
    if (!outlets_.codeImage) return;
    // A code beyond four characters neither changes the picture nor sends again, so an extra key
    // pressed during the delay below has no effect on either.
    if (codeText_.size() > 4) return;
    outlets_.codeImage->setImage(DetailLoginPictures::imageNamed(progressImageName(static_cast<int>(codeText_.size()))));
    if (codeText_.size() != 4) return;
    // The block holds its own copy, so later keys cannot alter the code that is sent. The field
    // leaves the screen before the delegate is told, and the copy is wiped after the call; the
    // lambda is mutable for that wipe.
    after(kFourDigitDelay, [code = codeText_](DetailLoginController& self) mutable {
        self.sendFourDigitCode();
        if (auto d = self.delegate()) d->passwordEnteredFromController(code, self);
        wipe(code);
    });
}

// Sends nothing itself: it lowers the keyboard and takes the field off the screen, and the caller
// passes the code on. A field without a superview is left alone.
void DetailLoginController::sendFourDigitCode() {
    auto field = outlets_.iphoneTextField;
    if (!field || !field->superview()) return;
    field->resignFirstResponder();
    field->removeFromSuperview();
}

// Long password.

void DetailLoginController::setUpLongPassword() {
    if (outlets_.passwordFieldBackground) outlets_.passwordFieldBackground->setImage(LegacyFieldBackground::image());
    auto weak = weakSelf();
    confirmationButton_ = NavigationBarUtility::navigationViewForButtonWithTitle(
        platform::NSLocalizedString("OK"), weak, "passwordDidEnd",
        [weak](platform::UIControl&) {
            if (auto self = weak.lock()) self->passwordDidEnd();
        },
        "ModalWindow_DoneButton.png", 10);
    confirmationButton_->titleLabel()->shadowColor.reset();
    confirmationButton_->setTitleColor(UIColor::colorWithRed(0, 0.478, 1, 1), platform::UIControlStateNormal);
    // Stays off until textDidChanged reports some text; passwordDidEnd refuses an empty code as
    // well.
    confirmationButton_->setEnabled(false);
    if (outlets_.passwordField) {
        outlets_.passwordField->setDelegate(sharedAs<DetailLoginController>());
        // The button sits at the field's right end, centred on its height.
        const auto field = outlets_.passwordField->bounds().size;
        auto size = confirmationButton_->frame().size;
        // The button is kept at least 6 lower than the field. In a field of 300 by 31, a button of
        // 60 by 40 is cut to a height of 25 and placed at x = 237, y = 3, which leaves 3 on its
        // right, top and bottom.
        size.height = std::min(size.height, field.height - 6);
        confirmationButton_->setFrame(CGRectMake(field.width - size.width - 3, (field.height - size.height) / 2,
                                                 size.width, size.height));
        outlets_.passwordField->setRightView(confirmationButton_);
        outlets_.passwordField->rightViewMode = platform::UITextFieldViewMode::Always;
    }
    takeFocus(outlets_.passwordField);
}

void DetailLoginController::textDidChanged(const std::string& text) {
    codeText_ = text;
    if (confirmationButton_) confirmationButton_->setEnabled(!codeText_.empty());
}

// Tests the field's own text, but passwordDidEnd sends codeText_, so textDidChanged must have kept
// the two in step. The answer is false in both cases, with or without text.
bool DetailLoginController::textFieldShouldReturn(platform::UITextField& field) {
    if (!field.text().empty()) passwordDidEnd();
    return false;
}

void DetailLoginController::passwordDidEnd() {
    if (codeText_.empty()) return;
    // Copied before cancelMovement, which wipes codeText_. The wipe also makes a second call
    // return early, so one entry is sent once. The long password and the pattern both end here.
    std::string code = codeText_;
    cancelMovement();
    // A delay of 0 still puts the work on the main queue, so the field is removed and the delegate
    // told after the current event handler has returned, not inside the field's own callback.
    after(0, [code = std::move(code)](DetailLoginController& self) mutable {
        if (auto field = self.outlets_.passwordField; field && field->superview()) {
            field->resignFirstResponder();
            field->removeFromSuperview();
        }
        if (auto d = self.delegate()) d->passwordEnteredFromController(code, self);
        wipe(code);
    });
}

void DetailLoginController::cancelMovement() {
    // -1 stands for no dot. movementInProcess_ is left alone, so touchesBegan can set it first and
    // then call this method to clear away the previous stroke.
    currentSign_ = -1;
    wipe(codeText_);
    if (outlets_.passwordLabel) outlets_.passwordLabel->setText("");
    fadeAllPatternViews();
}

// Pattern.

void DetailLoginController::setUpPattern() {
    // The dots and lines take no touches: the strokes reach the screen itself.
}

bool DetailLoginController::handlesStrokes() const {
    return outlets_.linePlaceHolder && (nibName() == kPatternNib || nibName() == kPatternPhoneNib);
}

std::shared_ptr<platform::UIView> DetailLoginController::dotAt(platform::CGPoint pointInView) const {
    if (!outlets_.roundPlaceHolder) return nullptr;
    for (long tag = 1; tag <= 9; ++tag) {
        auto dot = outlets_.roundPlaceHolder->viewWithTag(tag);
        if (!dot) continue;
        const auto p = dot->convertPointFromView(pointInView, const_cast<DetailLoginController*>(this)->view().get());
        const double r = dot->bounds().size.width / 2;
        // The sum of the two distances makes the hit area a diamond, smaller than a circle of that
        // radius. With r = 30, a touch 20 right and 5 below the centre hits (25), while 20 and 15
        // misses (35), though it lies 25 from the centre.
        if (std::abs(p.x - r) + std::abs(p.y - r) < r) return dot;
    }
    return nullptr;
}

void DetailLoginController::playTick() {
    if (platform::NSUserDefaults::standardUserDefaults()->objectForKey(kSoundIsActiveKey).boolOr(false))
        platform::AudioServicesPlaySystemSound(kKeyClickSound);
}

// The tick sounds for switching off as well as on, but not for a tag without a dot. Switching off
// waits kDotFade before it fades, so a dot just left stays lit for a moment.
void DetailLoginController::lightDot(long tag, bool on) {
    auto dot = outlets_.roundPlaceHolder ? outlets_.roundPlaceHolder->viewWithTag(tag) : nullptr;
    if (!dot) return;
    playTick();
    if (on) {
        platform::UIView::animateWithDuration(kDotFade, [dot] { dot->setAlpha(1); });
    } else {
        platform::UIView::animateWithDuration(kDotFade, kDotFade, platform::UIViewAnimationOptions{},
                                              [dot] { dot->setAlpha(0); }, nullptr);
    }
}

void DetailLoginController::flashLine(long from, long to) {
    // The smaller tag comes first, so both directions share one line view: 3 to 7 and 7 to 3 give
    // 37. A pair without a line view flashes nothing.
    const long tag = 10 * std::min(from, to) + std::max(from, to);
    auto line = outlets_.linePlaceHolder ? outlets_.linePlaceHolder->viewWithTag(tag) : nullptr;
    if (!line) return;
    outlets_.linePlaceHolder->bringSubviewToFront(line);
    platform::UIView::animateWithDuration(kDotFade, [line] { line->setAlpha(1); });
    // Starts together with the fade-in above but waits for kDotFade, the time the fade-in takes,
    // so the line shows fully and then goes.
    platform::UIView::animateWithDuration(kDotFade, kDotFade, platform::UIViewAnimationOptions{},
                                          [line] { line->setAlpha(0); }, nullptr);
}

void DetailLoginController::fadeAllPatternViews() {
    for (const auto& holder : {outlets_.roundPlaceHolder, outlets_.linePlaceHolder}) {
        if (!holder) continue;
        auto views = holder->subviews();
        platform::UIView::animateWithDuration(kDotFade, [views] {
            for (const auto& v : views) v->setAlpha(0);
        });
    }
}

void DetailLoginController::touchesBegan(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    if (!handlesStrokes() || touches.empty()) return platform::UIViewController::touchesBegan(touches, event);
    movementInProcess_ = true;
    cancelMovement();
    auto dot = dotAt(touches.front()->locationInView(view().get()));
    // A touch beside the dots leaves currentSign_ at -1 and the code empty; the first dot reached
    // in touchesMoved then starts the pattern.
    if (!dot) return;
    currentSign_ = dot->tag();
    lightDot(currentSign_, true);
    codeText_ = std::to_string(currentSign_);
    if (outlets_.passwordLabel) outlets_.passwordLabel->setText(std::string(codeText_.size(), '*'));
}

void DetailLoginController::touchesMoved(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    if (!handlesStrokes() || touches.empty()) return platform::UIViewController::touchesMoved(touches, event);
    const auto point = touches.front()->locationInView(view().get());
    const auto size = view()->frame().size;
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height) return;
    auto dot = dotAt(point);
    // Resting on a dot adds it once, yet a dot may come back later: 1, 2, 1 gives the code 121.
    if (!dot || dot->tag() == currentSign_) return;
    if (currentSign_ > 0) {
        flashLine(currentSign_, dot->tag());
        lightDot(currentSign_, false);
    }
    lightDot(dot->tag(), true);
    currentSign_ = dot->tag();
    codeText_ += std::to_string(currentSign_);
    if (outlets_.passwordLabel) outlets_.passwordLabel->setText(std::string(codeText_.size(), '*'));
}

void DetailLoginController::touchesEnded(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    if (!handlesStrokes()) return platform::UIViewController::touchesEnded(touches, event);
    if (!movementInProcess_) return;
    // Cleared first, so a further call does not end the same stroke again.
    movementInProcess_ = false;
    fadeAllPatternViews();
    after(kDotFade, [](DetailLoginController& self) { self.passwordDidEnd(); });
}

void DetailLoginController::touchesCancelled(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    if (!handlesStrokes()) return platform::UIViewController::touchesCancelled(touches, event);
    movementInProcess_ = false;
    passwordDidEnd();
}

// Combination wheel.

void DetailLoginController::setUpWheel() {
    for (auto& field : passwordFields_) wipe(field);
    // Counts from 1 the number to be set next; 5 means that all four are in.
    fieldTofill_ = 1;
    auto& o = outlets_;
    if (o.wheelCancelButton) o.wheelCancelButton->setHidden(true);
    if (!o.viewForCicle) return;
    // A hundred segments give the numbers 0 to 99. The wheel keeps weak pointers to this
    // controller, which owns the wheel, so the two do not hold each other alive.
    circle_ = CDCircle::make(o.viewForCicle->bounds(), 100, 50.0);
    auto self = sharedAs<DetailLoginController>();
    circle_->setDelegate(std::static_pointer_cast<CDCircleDelegate>(self));
    circle_->setDataSource(std::static_pointer_cast<CDCircleDataSource>(self));
    circle_->setBackgroundColor(UIColor::clearColor());
    o.viewForWheel->setBackgroundColor(UIColor::clearColor());
    // Made after the wheel, whose frame it copies, and laid above it. The marker takes no touches,
    // so the finger reaches the wheel through it.
    overlay_ = CDCircleOverlayView::make(circle_);
    o.viewForCicle->insertSubviewAtIndex(circle_, 0);
    o.viewForCicle->insertSubviewAboveSubview(overlay_, circle_);
    if (o.imageViewForWheel) {
        // The picture turns with the wheel.
        circle_->addSubview(o.imageViewForWheel);
        const auto frame = o.viewForCicle->frame();
        o.imageViewForWheel->setCenter({frame.size.width / 2, frame.size.height / 2});
        platform::UIView::animateWithDuration(0, [image = o.imageViewForWheel] {
            image->setTransform(platform::CGAffineTransformMakeRotation(kWheelImageAngle));
        });
    }
    const auto font = platform::UIFont::fontWithName("LiquidCrystal-Light", 30);
    if (o.currentNumberWheelLabel) {
        o.currentNumberWheelLabel->setFont(font);
        o.currentNumberWheelLabel->layer()->shadowColor = kGlowColor;
        o.currentNumberWheelLabel->layer()->shadowOffset = {0, 0};
        o.currentNumberWheelLabel->layer()->shadowRadius = 50.0;
        o.currentNumberWheelLabel->layer()->shadowOpacity = 0.5f;
    }
    if (o.wheelCancelButton) {
        o.wheelCancelButton->titleLabel()->setFont(platform::UIFont::fontWithName("LiquidCrystal-Light", 25));
        auto layer = o.wheelCancelButton->titleLabel()->layer();
        layer->shadowColor = kGlowColor;
        layer->shadowOffset = {2, 2};
        layer->shadowRadius = 20.0;
        layer->shadowOpacity = 0.8f;
    }
    if (guardsMainPasscode() && responderBeforeDoorClose_ && Vault::app()->authentication()->isLoggued())
        responderBeforeDoorClose_->becomeFirstResponder();
}

// Full opacity is set at once and then fades over 0.5 seconds after a wait of 0.3, so during a
// turn each new number lights the label again. The recognizer also calls this at the end of a
// turn, just before setPasswordFieldForWheel.
void DetailLoginController::setCurrentWheelDetail(int64_t number) {
    auto label = outlets_.currentNumberWheelLabel;
    if (!label) return;
    label->setText(std::to_string(number));
    label->setAlpha(1);
    platform::UIView::animateWithDuration(0.5, 0.3, platform::UIViewAnimationOptions{}, [label] { label->setAlpha(0); },
                                          nullptr);
}

void DetailLoginController::setPasswordFieldForWheel(int64_t number) {
    // A sent code ends the entry: further turns are ignored.
    if (fieldTofill_ < 1 || fieldTofill_ > 4) return;
    const auto index = static_cast<std::size_t>(fieldTofill_ - 1);
    passwordFields_[index] = std::to_string(number);
    if (auto led = outlets_.leds[index]) {
        led->setImage(DetailLoginPictures::imageNamed("LiteLed.png"));
        if (fieldTofill_ == 2) {
            led->layer()->shadowColor = UIColor::redColor();
            led->layer()->shadowOffset = {2, 2};
            led->layer()->shadowRadius = 20.0;
            led->layer()->shadowOpacity = 0.8f;
        }
    }
    if (outlets_.wheelCancelButton) outlets_.wheelCancelButton->setHidden(false);
    ++fieldTofill_;
    // With the fourth number fieldTofill_ becomes 5, a value that both this method and the cancel
    // button reject. The four numbers therefore stay as they are during kWheelDelay, until
    // wheelSendsPassword joins them.
    if (fieldTofill_ == 5) after(kWheelDelay, [](DetailLoginController& self) { self.wheelSendsPassword(); });
}

void DetailLoginController::wheelCancelButtonPressed() {
    if (fieldTofill_ <= 1 || fieldTofill_ >= 5) return;
    // Steps back first, then clears: with the third number due, fieldTofill_ goes from 3 to 2 and
    // the second number, at index 1, is wiped.
    --fieldTofill_;
    const auto index = static_cast<std::size_t>(fieldTofill_ - 1);
    wipe(passwordFields_[index]);
    if (auto led = outlets_.leds[index]) led->setImage(DetailLoginPictures::imageNamed("OffLed.png"));
    if (fieldTofill_ == 1 && outlets_.wheelCancelButton) outlets_.wheelCancelButton->setHidden(true);
}

// The turns 7, 42, 0 and 99 give the code 742099.
void DetailLoginController::wheelSendsPassword() {
    // Numbers are joined as they are: no separator, no leading zero.
    std::string code = passwordFields_[0] + passwordFields_[1] + passwordFields_[2] + passwordFields_[3];
    if (auto d = delegate()) d->passwordEnteredFromController(code, *this);
    wipe(code);
}

// TriPin.

void DetailLoginController::setUpTriPin() {
    auto& o = outlets_;
    o.triPinLoginPlaceHolder->setImage(DetailLoginPictures::imageNamed(progressImageName(0)));
    triPinPassword_.clear();
    triPinPartNames_.clear();
    triPinPasswordCounter_ = 0;
    triPinKeyPad_ = TriPinController::RandomKeypad(random_ ? random_ : TripinKeypad::systemRandomSource());
    auto root = view();
    if (o.backgroundImageView) o.backgroundImageView->removeFromSuperview();
    if (o.padView) o.padView->removeFromSuperview();
    for (const auto& sub : root->subviews()) {
        // The walk ends at the view tagged 100. Before it, a button's tag is an index into the
        // keypad, so each button shows the very key that keyPadButtonPressed will enter for that
        // tag; other views and tags outside the keypad are passed over.
        if (sub->tag() == 100) break;
        auto button = std::dynamic_pointer_cast<platform::UIButton>(sub);
        if (!button || sub->tag() < 0 || sub->tag() >= static_cast<long>(triPinKeyPad_.size())) continue;
        button->setImage(triPinKeyPad_[static_cast<std::size_t>(sub->tag())]->keyImage(), platform::UIControlStateNormal);
    }
    if (!isPad() && o.backgroundImageView) {
        o.backgroundImageView->setImage(platform::UIImage::imageNamed("Keyboard_blackBackground.png"));
        root->insertSubviewAtIndex(o.backgroundImageView, 0);
    }
    if (o.padView) root->insertSubviewAtIndex(o.padView, 0);
    dismissButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    dismissButton_->setFrame(root->frame());
    if (auto close = platform::UIImage::imageNamed("PrivateBrowser_closeInfoButton.png"))
        dismissButton_->setImage(close, platform::UIControlStateNormal);
    else
        dismissButton_->setTitle("X", platform::UIControlStateNormal);
    dismissButton_->setAccessibilityLabel("Close");
    auto weak = weakSelf();
    dismissButton_->addTarget(nullptr, "dismissButtonPressed", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->closeSetupFan(false);
    }, platform::UIControlEventTouchUpInside);
    // Made here but not yet shown: openSetupFan adds it to the view and turns it on, and does
    // nothing if it is missing.
    setButton(*dismissButton_, false);
}

void DetailLoginController::updateTriPinPlaceHolder() {
    if (outlets_.triPinLoginPlaceHolder)
        outlets_.triPinLoginPlaceHolder->setImage(DetailLoginPictures::imageNamed(progressImageName(triPinPasswordCounter_)));
}

void DetailLoginController::triPinEntryAdded() {
    ++triPinPasswordCounter_;
    updateTriPinPlaceHolder();
    // Exactly four, so that a fifth entry does not send again. Keys and names are copied, so
    // taking entries back during the delay leaves the sent lists whole. In set-up mode the names
    // tell which part of each key was chosen; in plain entry that list stays empty.
    if (triPinPasswordCounter_ != 4) return;
    auto keys = triPinPassword_;
    auto names = triPinPartNames_;
    after(kTriPinDelay, [keys, names](DetailLoginController& self) mutable {
        if (auto d = self.delegate()) d->passwordArrayEnteredFromController(keys, names, self);
        for (auto& name : names) wipe(name);
    });
}

void DetailLoginController::keyPadButtonPressed(long tag) {
    if (tag < 0 || tag >= static_cast<long>(triPinKeyPad_.size())) return;
    // In set-up mode a key press is not an entry yet: it opens the fan, and the count rises once a
    // part has been chosen and the fan has closed.
    if (isSetupMode_) return openSetupFan(tag);
    triPinPassword_.push_back(triPinKeyPad_[static_cast<std::size_t>(tag)]);
    triPinEntryAdded();
}

void DetailLoginController::returnButtonPressed() {
    // Stays at 0 when there is nothing to take back. Each list is tested for emptiness on its own,
    // as the names are filled only in set-up mode.
    triPinPasswordCounter_ = std::max(0, triPinPasswordCounter_ - 1);
    updateTriPinPlaceHolder();
    if (!triPinPassword_.empty()) triPinPassword_.pop_back();
    if (!triPinPartNames_.empty()) {
        wipe(triPinPartNames_.back());
        triPinPartNames_.pop_back();
    }
}

void DetailLoginController::cancelButtonPressed() {
    triPinPasswordCounter_ = 0;
    updateTriPinPlaceHolder();
    triPinPassword_.clear();
    for (auto& name : triPinPartNames_) wipe(name);
    triPinPartNames_.clear();
}

void DetailLoginController::setAllSubviewsEnabled(bool enabled) {
    for (const auto& sub : view()->subviews())
        if (auto control = std::dynamic_pointer_cast<platform::UIControl>(sub)) control->setEnabled(enabled);
}

void DetailLoginController::openSetupFan(long tag) {
    auto root = view();
    // The key buttons stand before the placeholder tagged 100; tag 0 is a key,
    // so the search stays among them (the view itself is tagged 0 too).
    std::shared_ptr<platform::UIButton> sender;
    for (const auto& sub : root->subviews()) {
        if (sub->tag() == 100) break;
        if (auto button = std::dynamic_pointer_cast<platform::UIButton>(sub); button && button->tag() == tag) sender = button;
    }
    if (!sender || !dismissButton_) return;
    // Comes before the three parts are added, so they stay touchable while the keys do not. The
    // dismiss button may be a subview from an earlier fan and be switched off here too, which is
    // why it is turned on again below.
    setAllSubviewsEnabled(false);
    triPinCallingButtonForSetup_ = triPinKeyPad_[static_cast<std::size_t>(tag)];
    tripPinButtonSenderForAnimation_ = sender;
    const auto origin = sender->frame().origin;
    fanStart_ = CGRectMake(origin.x, origin.y, 0, 0);
    auto weak = weakSelf();
    // Captures the locals by reference because it is called only within this method. The touch
    // block outlives the method and so takes the weak pointer and the property by value: 0 colour,
    // 1 shape, 2 digit, the index that chooseSetupPart looks up.
    auto part = [&](std::shared_ptr<platform::UIButton> b, const std::shared_ptr<platform::UIImage>& image,
                    platform::CGRect start, int property, const char* label) {
        b->setImage(image, platform::UIControlStateNormal);
        b->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
        b->setFrame(start);
        b->setAccessibilityLabel(std::string(label));
        b->addTarget(nullptr, label, [weak, property](platform::UIControl&) {
            if (auto self = weak.lock()) self->chooseSetupPart(property);
        }, platform::UIControlEventTouchUpInside);
        root->addSubview(b);
        return b;
    };
    const auto& key = *triPinCallingButtonForSetup_;
    setupColorButton_ = part(std::make_shared<TriPinColorButton>(), key.setupColorImage(),
                             CGRectMake(origin.x, origin.y, 80, 27), 0, "Colour");
    setupLogoButton_ = part(std::make_shared<TriPinLogoButton>(), key.setupLogoImage(),
                            CGRectMake(origin.x, origin.y, 40, 55), 1, "Shape");
    setupKeyNumberButton_ = part(std::make_shared<TriPinKeyNumberButton>(), key.setupKeyNumberImage(),
                                 CGRectMake(origin.x + 40, origin.y, 40, 55), 2, "Digit");
    dismissButton_->setFrame(fanStart_);
    root->addSubview(dismissButton_);
    sender->setHidden(true);
    setButton(*dismissButton_, true);
    platform::CGPoint c{0, 0};
    if (outlets_.padView) c = outlets_.padView->center();
    auto color = setupColorButton_, logo = setupLogoButton_, digit = setupKeyNumberButton_, dismiss = dismissButton_;
    // With the pad's centre at (160, 400) the colour part spans x 40 to 280 from y 298, the shape
    // 30 to 150 and the digit 170 to 290 from y 338, and the dismiss button sits at (0, 298).
    // Without a pad view the centre is (0, 0).
    platform::UIView::animateWithDuration(kTriPinFanDuration, [=] {
        color->setFrame(CGRectMake(c.x - 120, c.y - 102, 240, 82));
        logo->setFrame(CGRectMake(c.x - 130, c.y - 62, 120, 165));
        digit->setFrame(CGRectMake(c.x + 10, c.y - 62, 120, 165));
        dismiss->setFrame(CGRectMake(c.x - 160, c.y - 102, 40, 40));
    });
}

void DetailLoginController::chooseSetupPart(int property) {
    if (!triPinCallingButtonForSetup_) return;
    // Key and part name are appended together, so the same index in both lists belongs to one
    // entry, and returnButtonPressed takes the pair back together.
    if (auto name = triPinCallingButtonForSetup_->valueForProperty(property)) {
        triPinPassword_.push_back(triPinCallingButtonForSetup_);
        triPinPartNames_.push_back(*name);
    }
    // One choice per fan: the parts take no second touch while they close.
    triPinCallingButtonForSetup_ = nullptr;
    closeSetupFan(true);
}

void DetailLoginController::closeSetupFan(bool entered) {
    // A set sender means that a fan is open; the completion below clears it, so a dismiss without
    // a fan does nothing.
    if (!tripPinButtonSenderForAnimation_) return;
    const auto origin = fanStart_.origin;
    auto color = setupColorButton_, logo = setupLogoButton_, digit = setupKeyNumberButton_, dismiss = dismissButton_;
    for (const auto& b : {color, logo, digit, dismiss}) b->setEnabled(false);
    auto weak = weakSelf();
    platform::UIView::animateWithDuration(
        kTriPinFanDuration,
        [=] {
            color->setFrame(CGRectMake(origin.x, origin.y, 80, 27));
            logo->setFrame(CGRectMake(origin.x, origin.y, 40, 55));
            digit->setFrame(CGRectMake(origin.x + 40, origin.y, 40, 55));
            dismiss->setFrame(CGRectMake(origin.x, origin.y, 0, 0));
        },
        [weak, entered](bool) {
            auto self = weak.lock();
            if (!self || !self->tripPinButtonSenderForAnimation_) return;
            setButton(*self->dismissButton_, false);
            for (const auto& b : {self->setupColorButton_, self->setupLogoButton_, self->setupKeyNumberButton_})
                setButton(*b, false);
            self->tripPinButtonSenderForAnimation_->setHidden(false);
            self->tripPinButtonSenderForAnimation_ = nullptr;
            self->triPinCallingButtonForSetup_ = nullptr;
            self->setAllSubviewsEnabled(true);
            // Comes last, once the keys are back and the fan's state is cleared, because the
            // fourth entry starts the sending. A dismissed fan adds nothing.
            if (entered) self->triPinEntryAdded();
        });
}

void DetailLoginController::returnMenuPressed() {
    if (auto d = delegate()) d->passwordCanceledFromController(*this);
}

}  // namespace kestrin
