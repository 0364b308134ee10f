/*
 * Turns key presses in a collection view into a growing code string, shows its length on a row of
 * padlock icons and hands the full code on according to the mode. A press travels from the
 * highlight callback to digitPressed, which writes through the reference that codeBeingEntered()
 * returns and then lets updateEnteredDigitDots bring opened_ and lockIcons_ in line with the
 * string. The inherited isOpening flag goes up when the code is full and keeps it from being
 * submitted twice. viewDidLoad creates the padlocks and the erase button, so it has to run before
 * digits are handled or the screen is opened or closed.
 */
#include "ui/auth/LoginDigitViewController.h"

#include <algorithm>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/graphics/UIGeometry.h"
#include "platform/media/AudioServices.h"
#include "platform/uikit/CAKeyframeAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/DigitCircleView.h"
#include "ui/auth/LockIconImages.h"
#include "ui/auth/LoginDigitCollectionCell.h"
#include "ui/auth/LoginScreenParts.h"
#include "ui/auth/LoginViewFlowLayout.h"

namespace kestrin {
namespace {

using platform::CGRectMake;

constexpr double kLockSize = 30;
constexpr double kLockSpacing = 20;
constexpr double kColumnSpacing = 25;
constexpr double kRowSpacing = 15;
// Index of the tenth entry of contentData_: 9 / 3 = 3 and 9 % 3 = 0, so it is the first place of
// the fourth row. It has to match the order built in initContentData.
constexpr long kTouchIDItem = 9;

}  // namespace

// Runs `work` on the main queue after the delay, provided the controller still exists by then. A
// waiting step does not prolong the controller's life, and the strong pointer taken when it fires
// keeps the controller alive until `work` returns. shared_from_this() needs an object already
// owned by a shared_ptr, so this can't be used from a constructor.
void LoginDigitViewController::after(double seconds, std::function<void(LoginDigitViewController&)> work) {
    std::weak_ptr<LoginDigitViewController> weak =
        std::static_pointer_cast<LoginDigitViewController>(platform::UIViewController::shared_from_this());
    platform::DispatchQueue::main()->after(seconds, [weak, work = std::move(work)] {
        if (auto self = weak.lock()) work(*self);
    });
}

// Creates the views first and calls the base class's viewDidLoad last, when they exist. The keys
// themselves are not set up here: initContentData fills contentData_ and reloads the keypad, and
// it is resetLoginController that calls it.
void LoginDigitViewController::viewDidLoad() {
    setPasswordType(0);
    auto root = view();
    const double width = root->bounds().size.width;
    // Dark mode here means a light background with black text and padlocks; otherwise they are
    // white.
    root->setBackgroundColor(isDarkMode() ? AuthColors::lightBackground() : AuthColors::doorBackground());

    // The buttons are members of the controller and keep these handlers, so a strong capture would
    // form a cycle and the controller would never be destroyed.
    auto weak = std::weak_ptr<LoginDigitViewController>(
        std::static_pointer_cast<LoginDigitViewController>(platform::UIViewController::shared_from_this()));
    cancelButton_ = LoginScreenParts::makeCancelButton([weak] {
        if (auto self = weak.lock()) self->cancelButtonPressed();
    });
    root->addSubview(cancelButton_);
    loginControllerLabel_ = LoginScreenParts::makeHeaderLabel(width);
    root->addSubview(loginControllerLabel_);

    initEnteredDigitsCircleViews();

    auto layout = std::make_shared<LoginViewFlowLayout>();
    layout->itemSize = {kKeySize, kKeySize};
    layout->minimumInteritemSpacing = kColumnSpacing;
    layout->minimumLineSpacing = kRowSpacing;
    // 3 * 75 + 2 * 25 = 275 wide and 4 * 75 + 3 * 15 = 345 high. In a view 320 wide the left edge
    // is at 22.5, and the erase key, moved right by 2 * (75 + 25) = 200, stands under the third
    // column.
    const double gridWidth = 3 * kKeySize + 2 * kColumnSpacing;
    const double gridHeight = 4 * kKeySize + 3 * kRowSpacing;
    // The grid takes a key only when the spacing after it still fits, so the
    // keypad is one spacing wider than its three keys; that strip stays empty.
    keypad_ = std::make_shared<platform::UICollectionView>(
        CGRectMake((width - gridWidth) / 2, 196, gridWidth + kColumnSpacing, gridHeight), layout);
    keypad_->setBackgroundColor(platform::UIColor::clearColor());
    // Digits are taken from the highlight callback, which comes when the finger goes down, so
    // selection has no part in the entry.
    keypad_->allowsSelection = false;
    keypad_->registerClassForCell<LoginDigitCollectionCell>(LoginDigitCollectionCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<LoginDigitViewController>(platform::UIViewController::shared_from_this());
    keypad_->setDataSource(std::static_pointer_cast<platform::UICollectionViewDataSource>(self));
    keypad_->setDelegate(std::static_pointer_cast<platform::UICollectionViewDelegate>(self));
    root->addSubview(keypad_);

    eraseButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    eraseButton_->setFrame(CGRectMake((width - gridWidth) / 2 + 2 * (kKeySize + kColumnSpacing), 196 + gridHeight + 12,
                                      kKeySize, 36));
    eraseButton_->setTitle(std::string("Delete"), platform::UIControlStateNormal);
    eraseButton_->setTitleColor(platform::UIColor::whiteColor(), platform::UIControlStateNormal);
    eraseButton_->addTarget(nullptr, "eraseButtonPressed:", [weak](platform::UIControl&) {
        if (auto s = weak.lock()) s->eraseButtonPressed();
    }, platform::UIControlEventTouchUpInside);
    // Invisible until the first digit; digitPressed fades it in.
    eraseButton_->setAlpha(0);
    root->addSubview(eraseButton_);

    LoginController::viewDidLoad();
}

// Builds the row centred: 4 * 30 + 3 * 20 = 180 wide, with icons at 0, 50, 100 and 150. lockIcons_
// and opened_ share their index, and the other methods rely on both having kCodeLength entries and
// on opened_[i] telling what icon i shows.
void LoginDigitViewController::initEnteredDigitsCircleViews() {
    const double width = view()->bounds().size.width;
    const double total = kCodeLength * kLockSize + (kCodeLength - 1) * kLockSpacing;
    enteredDigitsDotsView_ = std::make_shared<platform::UIView>(CGRectMake((width - total) / 2, 136, total, kLockSize));
    lockIcons_.clear();
    opened_.assign(kCodeLength, false);
    for (std::size_t i = 0; i < kCodeLength; ++i) {
        auto icon = std::make_shared<platform::UIImageView>(
            CGRectMake(static_cast<double>(i) * (kLockSize + kLockSpacing), 0, kLockSize, kLockSize));
        setImageViewToLock(*icon);
        enteredDigitsDotsView_->addSubview(icon);
        lockIcons_.push_back(icon);
    }
    view()->addSubview(enteredDigitsDotsView_);
}

// Image, alpha and accessibility label change together here and in setImageViewToUnlock. Neither
// touches opened_, so the caller has to set the matching entry.
void LoginDigitViewController::setImageViewToLock(platform::UIImageView& icon) {
    const platform::UIColor color = isDarkMode() ? platform::UIColor::blackColor() : platform::UIColor::whiteColor();
    icon.setImage(LockIconImages::lockImage(false, color, kLockSize));
    icon.setAlpha(isDarkMode() ? LockIconImages::kClosedAlphaOnLight : LockIconImages::kClosedAlphaOnDark);
    icon.setAccessibilityLabel(std::string("locked"));
}

void LoginDigitViewController::setImageViewToUnlock(platform::UIImageView& icon) {
    const platform::UIColor color = isDarkMode() ? platform::UIColor::blackColor() : platform::UIColor::whiteColor();
    icon.setImage(LockIconImages::lockImage(true, color, kLockSize));
    // Undoes the closed alpha that setImageViewToLock gave the icon.
    icon.setAlpha(1);
    icon.setAccessibilityLabel(std::string("open"));
}

std::vector<bool> LoginDigitViewController::openedLocks() const { return opened_; }

void LoginDigitViewController::initContentData() {
    // The tenth entry is there even without Touch ID, as an empty string. Leaving it out would
    // move "0" from the middle of the last row to its left end and put a digit at kTouchIDItem.
    contentData_ = {"1", "2", "3", "4", "5", "6", "7", "8", "9", isTouchIDAvailableForDisplay() ? kTouchIDKey : "", "0"};
    if (keypad_) keypad_->reloadData();
}

// ---- Keypad ----

long LoginDigitViewController::collectionViewNumberOfItemsInSection(platform::UICollectionView&, long) {
    return static_cast<long>(contentData_.size());
}

// Cells are reused, so text, hidden flags, circle and transform are set on each call, for both
// outcomes of a condition. A value set in one branch only could linger from the key the cell
// showed before.
std::shared_ptr<platform::UICollectionViewCell> LoginDigitViewController::collectionViewCellForItemAtIndexPath(
    platform::UICollectionView& collectionView, const platform::NSIndexPath& indexPath) {
    auto cell = std::static_pointer_cast<LoginDigitCollectionCell>(
        collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(LoginDigitCollectionCell::kReuseIdentifier,
                                                                           indexPath));
    const std::string key = contentData_.at(static_cast<std::size_t>(indexPath.row));
    const bool isTouchIDKey = key == kTouchIDKey;
    cell->titleLabel()->setText(isTouchIDKey ? std::string() : key);
    cell->titleLabel()->setFrame(cell->contentView()->bounds());
    cell->titleLabel()->setHidden(isTouchIDKey);
    cell->touchIDButton()->setFrame(cell->contentView()->bounds());
    cell->touchIDButton()->setHidden(!isTouchIDKey);
    // Holds for the empty key too; its button is wired but stays hidden. touchIDButton_ follows
    // whichever cell was last configured for this place.
    if (indexPath.row == kTouchIDItem) {
        touchIDButton_ = cell->touchIDButton();
        std::weak_ptr<LoginDigitViewController> weak =
            std::static_pointer_cast<LoginDigitViewController>(platform::UIViewController::shared_from_this());
        // A reused cell may still carry the handler from an earlier pass. Without the removal, one
        // press would call touchIDButtonPressed() several times after a few reloads.
        touchIDButton_->removeTarget(nullptr, "touchIDButtonPressed:", platform::UIControlEventTouchUpInside);
        touchIDButton_->addTarget(nullptr, "touchIDButtonPressed:", [weak](platform::UIControl&) {
            if (auto self = weak.lock()) self->touchIDButtonPressed();
        }, platform::UIControlEventTouchUpInside);
    }
    auto circle = std::make_shared<DigitCircleView>(CGRectMake(0, 0, kKeySize, kKeySize));
    // The empty and Touch ID places get no visible outline. A digit keeps the circle's own border
    // colour unless dark mode replaces it below.
    if (key.empty() || isTouchIDKey) circle->setBorderColor(platform::UIColor::clearColor());
    if (isDarkMode()) {
        cell->titleLabel()->setTextColor(platform::UIColor::blackColor());
        circle->setBorderColor(key.empty() || isTouchIDKey ? platform::UIColor::clearColor()
                                                           : platform::UIColor::colorWithWhite(0, 0.25));
        circle->setFullColor(colorForDarkMode());
        cell->touchIDButton()->setTitleColor(colorForDarkMode(), platform::UIControlStateNormal);
    } else {
        cell->titleLabel()->setTextColor(platform::UIColor::whiteColor());
        cell->touchIDButton()->setTitleColor(platform::UIColor::whiteColor(), platform::UIControlStateNormal);
    }
    circle->setIsFull(false);
    cell->setCircle(circle);
    // A cell configured while hasToBeOpened() holds is put straight into its moved-apart position,
    // worked out from its index and the window's width, or the view's width when there is no
    // window. Otherwise the identity clears a transform left on a reused cell.
    if (hasToBeOpened()) {
        const double w = view()->window() ? view()->window()->bounds().size.width : view()->bounds().size.width;
        cell->setTransform(LoginScreenParts::openedCellTransform(indexPath.row, w));
    } else {
        cell->setTransform(platform::CGAffineTransformIdentity);
    }
    return cell;
}

void LoginDigitViewController::collectionViewDidHighlightItemAtIndexPath(platform::UICollectionView&,
                                                                         const platform::NSIndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= contentData_.size()) return;
    const std::string& key = contentData_[row];
    // The empty place does nothing, and Touch ID has its own button handler, so neither may reach
    // the code string.
    if (key.empty() || key == kTouchIDKey) return;
    digitPressed(key);
}

// Each press ticks, even when the code is already full, but only a digit that fits is added. With
// "123" entered, "4" opens the last padlock and starts the submission; a further "5" is dropped.
// `digit` refers into contentData_, which resetLoginController rebuilds, so it must not be read
// after that call.
void LoginDigitViewController::digitPressed(const std::string& digit) {
    playTick();
    std::string& code = codeBeingEntered();
    if (code.size() < kCodeLength) {
        code += digit;
        updateEnteredDigitDots();
        // True for the first digit only, and again if the code was erased down to nothing and
        // restarted.
        if (code.size() == 1) {
            showEraseButtonAnimated();
            codeEntryBegan();
        }
    }
    if (code.size() < kCodeLength || isOpening()) return;
    // Raised before the delayed step is scheduled, so that a press during the 0.1 s wait returns
    // above instead of scheduling a second one.
    setIsOpening(true);
    switch (mode()) {
        case Collect:
            after(kSubmitDelay, [](LoginDigitViewController& self) {
                // A copy, so the argument stays intact even if the delegate resets the controller
                // during the call.
                const std::string code = self.password();
                if (auto d = self.delegate()) d->userDidEnterPassword(code);
            });
            break;
        case Setup:
            if (!isConfirmation()) {
                // Only the first entry is compared with the real passcode. A match ends the
                // attempt here, before any confirmation is scheduled.
                if (isFake() && isEnteredPasswordRealPassword()) {
                    displayPasswordAlreadyInUseAlert();
                    resetLoginController();
                    return;
                }
                after(kSubmitDelay, [](LoginDigitViewController& self) { self.goToPasswordConfirmation(); });
            } else {
                after(kSubmitDelay, [](LoginDigitViewController& self) { self.passwordWasConfirmed(); });
            }
            break;
        default:
            // The erase key and the keypad are switched off before the wait, so the code that gets
            // checked is the one that was completed.
            hideEraseButtonAnimated();
            disableKeyPad();
            after(kSubmitDelay, [](LoginDigitViewController& self) { self.passwordWasCompletelyEntered(); });
            break;
    }
}

void LoginDigitViewController::eraseButtonPressed() { clearLastEnteredDigitDots(); }

// ---- Padlocks ----

void LoginDigitViewController::updateEnteredDigitDots() {
    // Works from the code's length alone, so it serves both typing and erasing and can be called
    // repeatedly. Going from two digits to three changes only icon 2; the others already match and
    // are skipped.
    const std::size_t entered = std::min(codeBeingEntered().size(), kCodeLength);
    for (std::size_t i = 0; i < kCodeLength; ++i) {
        const bool open = i < entered;
        if (open == opened_[i]) continue;
        opened_[i] = open;
        if (open) setImageViewToUnlock(*lockIcons_[i]);
        else setImageViewToLock(*lockIcons_[i]);
    }
}

void LoginDigitViewController::clearLastEnteredDigitDots() {
    std::string& code = codeBeingEntered();
    // back() and pop_back() are undefined on an empty string.
    if (code.empty()) return;
    // Overwrites the character before the string is shortened, so the digit does not remain in the
    // buffer.
    code.back() = '\0';
    code.pop_back();
    updateEnteredDigitDots();
    if (code.empty()) hideEraseButtonAnimated();
}

// Closes all the padlocks whatever the code's length and hides the erase key at once, without a
// fade. It indexes lockIcons_ unchecked, so the row must have been built.
void LoginDigitViewController::clearAllEnteredDigitDots() {
    clearConfirmedPassword();
    opened_.assign(kCodeLength, true);
    for (std::size_t i = 0; i < kCodeLength; ++i) {
        opened_[i] = false;
        setImageViewToLock(*lockIcons_[i]);
    }
    if (eraseButton_) eraseButton_->setAlpha(0);
}

// Opens the padlocks without regard to the code's length, for a passcode that came from Touch ID
// and was not typed.
void LoginDigitViewController::fullAllDots() {
    for (std::size_t i = 0; i < kCodeLength; ++i) {
        opened_[i] = true;
        setImageViewToUnlock(*lockIcons_[i]);
    }
}

// The block holds the button itself, not the controller, so the fade can finish even if the
// controller goes away.
void LoginDigitViewController::showEraseButtonAnimated() {
    platform::UIView::animateWithDuration(0.2, [button = eraseButton_] { button->setAlpha(1); });
}

void LoginDigitViewController::hideEraseButtonAnimated() {
    platform::UIView::animateWithDuration(0.2, [button = eraseButton_] { button->setAlpha(0); });
}

// ---- Hooks ----

void LoginDigitViewController::goToPasswordConfirmation() {
    // Only the icons are closed. The first code is not erased here, since the second has to be
    // compared with it.
    setIsConfirmation(true);
    for (std::size_t i = 0; i < kCodeLength; ++i) {
        opened_[i] = false;
        setImageViewToLock(*lockIcons_[i]);
    }
    if (eraseButton_) eraseButton_->setAlpha(0);
    setHeaderText(headerTextForPasswordConfirmation());
    // digitPressed raised the flag for the first code; left up, it would stop the confirmation
    // code from ever being submitted.
    setIsOpening(false);
}

void LoginDigitViewController::enteredPasswordIsWrong() { shakeKeypadForWrongCode({enteredDigitsDotsView_}); }

std::shared_ptr<platform::UIView> LoginDigitViewController::keypadView() const { return keypad_; }

void LoginDigitViewController::applyDarkMode() {
    LoginController::applyDarkMode();
    if (eraseButton_) eraseButton_->setTitleColor(platform::UIColor::blackColor(), platform::UIControlStateNormal);
}

void LoginDigitViewController::setTriesCount(int count) {
    // The base class takes the new count first, so the header text is made from it. In the other
    // modes the header is left alone.
    LoginController::setTriesCount(count);
    if (mode() == Unlock || mode() == Category) setHeaderText(headerTextForCurrentTriesCount());
}

void LoginDigitViewController::resetLoginController() {
    LoginController::resetLoginController();
    // Without padlocks the view has not been loaded, and there is nothing to close or reload.
    if (lockIcons_.empty()) return;
    clearAllEnteredDigitDots();
    initContentData();
}

void LoginDigitViewController::touchIDDidProvidePassword(const std::string& password) {
    setPassword(password);
    // An empty string means Touch ID gave no passcode, so entry by hand is made possible again.
    if (password.empty()) {
        enableKeyPad();
        return;
    }
    hideEraseButtonAnimated();
    fullAllDots();
    // As long as the fade of the erase key, so the check starts when the fade ends.
    after(0.2, [](LoginDigitViewController& self) { self.passwordWasCompletelyEntered(); });
}

// ---- Opening and closing ----

void LoginDigitViewController::openLoginControllerAnimated(bool animated, std::function<void()> completion) {
    // The longer side clears the screen in either orientation. In a 320 by 568 window the padlock
    // row moves right by 568 + 180 = 748, and the header goes left by 568 plus its own width.
    const double d = LoginScreenParts::longerSideOfWindow(*view());
    auto keypad = keypad_;
    auto dots = enteredDigitsDotsView_;
    auto header = loginControllerLabel_;
    openLoginWithAnimation(
        [keypad, dots, header, d] {
            LoginScreenParts::moveCellsApart(*keypad, d);
            dots->setTransform(platform::CGAffineTransformMakeTranslation(d + dots->bounds().size.width, 0));
            header->setTransform(platform::CGAffineTransformMakeTranslation(-(d + header->bounds().size.width), 0));
        },
        animated,
        [weak = std::weak_ptr<LoginDigitViewController>(
             std::static_pointer_cast<LoginDigitViewController>(platform::UIViewController::shared_from_this())),
         completion] {
            // Takes back the disableKeyPad() of the submission. The caller's completion runs even
            // if the controller is gone by then.
            if (auto self = weak.lock()) self->enableKeyPad();
            if (completion) completion();
        });
}

void LoginDigitViewController::closeLoginControllerAnimated(bool animated) {
    clearAllEnteredDigitDots();
    auto keypad = keypad_;
    auto dots = enteredDigitsDotsView_;
    auto header = loginControllerLabel_;
    // moveBack gets a raw pointer; the block's own shared_ptr keeps the keypad alive for it.
    closeLoginWithAnimation([keypad, dots, header] { LoginScreenParts::moveBack(keypad.get(), {dots, header}); }, animated,
                            nullptr);
}

}  // namespace kestrin
