/*
 * Runs the TriPin login screen: a randomly dealt grid of keys, a row of padlocks that open as the
 * code grows, and a Delete button. Each deal lands in contentData_, which both the cells and the
 * taps read, and a tapped key goes to keyPressed. Outside set-up the keys gather in
 * tripinPassword_, and a full code goes to the password check or, in Collect mode, to the
 * delegate. In set-up a key opens an overlay instead; the part chosen there returns through
 * didChooseTripinPart and extends a code that is then entered again to confirm it.
 */
#include "ui/auth/tripin/LoginTripinViewController.h"

#include <algorithm>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/media/AudioServices.h"
#include "platform/uikit/CAKeyframeAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIWindow.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/LockIconImages.h"
#include "ui/auth/LoginScreenParts.h"
#include "ui/auth/tripin/LoginTripinCollectionCell.h"
#include "ui/auth/tripin/TriPinShapeImages.h"
#include "ui/auth/tripin/TripinDigitCircleView.h"
#include "ui/auth/tripin/TripinHalfCircle.h"
#include "ui/auth/tripin/TripinPassword.h"
#include "ui/auth/tripin/TripinSetupButtonExpansionViewController.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin {
namespace {

using platform::CGRectMake;

constexpr double kCell = LoginTripinCollectionCell::kSide;
// Columns start 94 and 189 points after the first, rows are 88 points apart:
// the grid the part-choice overlay lays its parts on.
constexpr double kColumnSpacing = 18.5;
constexpr double kRowSpacing = 12;
// With 76-point cells the grid is 3 * 76 + 2 * 18.5 = 265 points wide and, by the next line, 4 *
// 76 + 3 * 12 = 340 high.
constexpr double kGridWidth = 3 * kCell + 2 * kColumnSpacing;
constexpr double kGridHeight = 4 * kCell + 3 * kRowSpacing;
constexpr double kGridTop = 180;
constexpr double kDotSide = 20;
constexpr double kDotsWidth = 150;
// Items run left to right, three to a row, so item 9 is the first cell of the fourth row.
constexpr long kTouchIDItem = 9;

// Black on the light keys, white on the others.
platform::UIColor contrastColorFor(const TripinButtonComponent& key) {
    // A key without a colour falls through to white.
    const std::string color = key.color.value_or("");
    return color == "C-White" || color == "C-Yellow" ? platform::UIColor::blackColor()
                                                     : platform::UIColor::whiteColor();
}

}  // namespace

// Gives closures a reference that does not keep the screen alive; a strong one held by the
// screen's own buttons would form a cycle. It needs the controller to be owned by a shared_ptr
// already, so it can't be used in a constructor.
std::weak_ptr<LoginTripinViewController> LoginTripinViewController::weakTripin() {
    return std::static_pointer_cast<LoginTripinViewController>(platform::UIViewController::shared_from_this());
}

// Runs work on the main queue after the delay, or drops it if the controller has gone by then. The
// locked pointer keeps the controller alive until work returns, so work may use it freely by
// reference.
void LoginTripinViewController::after(double seconds, std::function<void(LoginTripinViewController&)> work) {
    auto weak = weakTripin();
    platform::DispatchQueue::main()->after(seconds, [weak, work = std::move(work)] {
        if (auto self = weak.lock()) work(*self);
    });
}

void LoginTripinViewController::viewDidLoad() {
    // A source set before loading is kept. One has to be in place before the first deal, since
    // initContentData hands it to the keypad.
    if (!random_) random_ = TripinKeypad::systemRandomSource();
    setPasswordType(2);
    auto root = view();
    const double width = root->bounds().size.width;
    root->setBackgroundColor(isDarkMode() ? AuthColors::lightBackground() : AuthColors::doorBackground());
    auto weak = weakTripin();

    cancelButton_ = LoginScreenParts::makeCancelButton([weak] {
        if (auto self = weak.lock()) self->cancelButtonPressed();
    });
    root->addSubview(cancelButton_);
    loginControllerLabel_ = LoginScreenParts::makeHeaderLabel(width);
    root->addSubview(loginControllerLabel_);

    initEnteredDigitsCircleViews();

    // Three cells and two gaps fill the 265-point frame exactly, which is what gives three
    // columns. A larger cell or gap, without a wider frame, would wrap the third key onto the next
    // row.
    auto layout = std::make_shared<platform::UICollectionViewFlowLayout>();
    layout->itemSize = {kCell, kCell};
    layout->minimumInteritemSpacing = kColumnSpacing;
    layout->minimumLineSpacing = kRowSpacing;
    // Centred across the screen: on a view 375 points wide the grid starts at (375 - 265) / 2 =
    // 55.
    const platform::CGRect gridFrame = CGRectMake((width - kGridWidth) / 2, kGridTop, kGridWidth, kGridHeight);
    collectionView_ = std::make_shared<platform::UICollectionView>(gridFrame, layout);
    collectionView_->setBackgroundColor(platform::UIColor::clearColor());
    collectionView_->allowsSelection = true;
    collectionView_->allowsMultipleSelection = false;
    collectionView_->registerClassForCell<LoginTripinCollectionCell>(LoginTripinCollectionCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<LoginTripinViewController>(platform::UIViewController::shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<platform::UICollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<platform::UICollectionViewDelegate>(self));
    root->addSubview(collectionView_);

    // Holds the still picture used by crossFadeToNewDeal. It shares the keypad's frame so that the
    // two line up, is added after the keypad so that it covers it, and takes no touches so that
    // they reach the keys below.
    fakeImageview_ = std::make_shared<platform::UIImageView>(gridFrame);
    fakeImageview_->setHidden(true);
    fakeImageview_->setUserInteractionEnabled(false);
    root->addSubview(fakeImageview_);

    // The button sits under the third column, 2 * (76 + 18.5) = 189 points from the grid's left
    // edge, and 6 points below the last row.
    eraseButton_ = LoginScreenParts::makeTextButton(
        "Delete", CGRectMake(gridFrame.origin.x + 2 * (kCell + kColumnSpacing), kGridTop + kGridHeight + 6, kCell, 36),
        "eraseButtonPressed:", [weak] {
            if (auto s = weak.lock()) s->eraseButtonPressed();
        });
    // Nothing has been entered yet, so the button starts invisible; updateEnteredDigitDots fades
    // it in at the first entry.
    eraseButton_->setAlpha(0);
    root->addSubview(eraseButton_);

    // The base class step comes last, so that the label, padlocks, keypad and buttons already
    // exist when it runs.
    LoginController::viewDidLoad();
}

// ---- Padlocks ----

void LoginTripinViewController::initEnteredDigitsCircleViews() {
    const double width = view()->bounds().size.width;
    enteredDigitsDotsView_ = std::make_shared<platform::UIView>(CGRectMake((width - kDotsWidth) / 2, 136, kDotsWidth, 26));
    dots_.clear();
    // Every padlock is first recorded as open although none has an image. Otherwise setDot(i,
    // false) below would see no change and return before drawing the closed padlock.
    opened_.assign(kCodeLength, true);
    for (std::size_t i = 0; i < kCodeLength; ++i) {
        // Padlocks start at 14, 48, 82 and so on: each is 20 points wide with 14 points between
        // neighbours.
        auto dot = std::make_shared<platform::UIImageView>(CGRectMake(14 + 34.0 * static_cast<double>(i), 3, kDotSide, kDotSide));
        dot->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
        enteredDigitsDotsView_->addSubview(dot);
        dots_.push_back(dot);
        setDot(i, false);
    }
    view()->addSubview(enteredDigitsDotsView_);
}

// Redraws a padlock just when its state changes. An index past the padlocks made so far is
// ignored, which also makes calls before the view has loaded harmless.
void LoginTripinViewController::setDot(std::size_t index, bool open) {
    if (index >= dots_.size() || opened_[index] == open) return;
    opened_[index] = open;
    const double alpha =
        open ? 1.0 : (isDarkMode() ? LockIconImages::kClosedAlphaOnLight : LockIconImages::kClosedAlphaOnDark);
    // Dark mode draws the padlocks in black and the normal mode in white; a closed one differs
    // from an open one by its fainter alpha as well as its image.
    const platform::UIColor color =
        isDarkMode() ? platform::UIColor::colorWithWhite(0, alpha) : platform::UIColor::colorWithWhite(1, alpha);
    dots_[index]->setImage(LockIconImages::lockImage(open, color, kDotSide));
    dots_[index]->setAccessibilityLabel(std::string(open ? "open" : "locked"));
}

// Opens as many padlocks as there are entries and closes the rest. Set-up counts the chosen parts
// through currentSize(), while the other modes count recorded keys.
void LoginTripinViewController::updateEnteredDigitDots() {
    const std::size_t count =
        mode() == Setup ? static_cast<std::size_t>(currentSize()) : tripinPassword_.size();
    for (std::size_t i = 0; i < kCodeLength; ++i) setDot(i, i < count);
    // The fade-in is tied to the count being exactly one, so it isn't restarted by later entries.
    if (count == 1) showEraseButtonAnimated();
}

// Takes back the last entry. The count is read before anything is removed, so count - 1 is the
// index of the last open padlock: with two entries, padlock 1 closes and Delete stays; with one,
// padlock 0 closes and Delete fades out.
void LoginTripinViewController::clearLastEnteredDigitDots() {
    const std::size_t count = mode() == Setup ? static_cast<std::size_t>(currentSize()) : tripinPassword_.size();
    if (count == 0) return;
    if (count < kCodeLength) setDot(count - 1, false);
    if (count == 1) hideEraseButtonAnimated();
    if (mode() == Setup) {
        // The set-up code is a string of parts, so the helper removes a whole part and the
        // separate counter follows it. Text and counter must change together, because the padlocks
        // are drawn from the counter.
        std::string& code = codeBeingEntered();
        code = TripinPassword::removeLastTripinStringComponentOnPassword(code);
        --currentSize();
    } else {
        tripinPassword_.pop_back();
    }
}

// Forgets the recorded keys, the confirmation code and both set-up counters, and locks all
// padlocks. Delete disappears at once rather than fading, and may not exist yet if the view has
// not loaded.
void LoginTripinViewController::clearAllEnteredDigitDots() {
    for (std::size_t i = 0; i < kCodeLength; ++i) setDot(i, false);
    tripinPassword_.clear();
    clearConfirmedPassword();
    passwordSize_ = 0;
    confirmedPasswordSize_ = 0;
    if (eraseButton_) eraseButton_->setAlpha(0);
}

void LoginTripinViewController::showEraseButtonAnimated() {
    platform::UIView::animateWithDuration(0.2, [button = eraseButton_] { button->setAlpha(1); });
}

void LoginTripinViewController::hideEraseButtonAnimated() {
    platform::UIView::animateWithDuration(0.2, [button = eraseButton_] { button->setAlpha(0); });
}

void LoginTripinViewController::eraseButtonPressed() { clearLastEnteredDigitDots(); }

// ---- Keypad ----

void LoginTripinViewController::initContentData() {
    // The old deal is replaced before the reload, so a cell drawn afterwards and a tap on it refer
    // to the same key.
    contentData_ = TripinKeypad::randomKeypad(isTouchIDAvailable(), random_);
    // What is recorded is what is shown: every deal is drawn at once, except
    // while the keypad flies off screen (the opening deals at its end).
    if (collectionView_ && !openingAnimationRunning_) collectionView_->reloadData();
}

long LoginTripinViewController::collectionViewNumberOfItemsInSection(platform::UICollectionView&, long) {
    return static_cast<long>(contentData_.size());
}

std::shared_ptr<platform::UICollectionViewCell> LoginTripinViewController::collectionViewCellForItemAtIndexPath(
    platform::UICollectionView& collectionView, const platform::NSIndexPath& indexPath) {
    // The cast relies on viewDidLoad having registered this cell class under the same identifier.
    auto cell = std::static_pointer_cast<LoginTripinCollectionCell>(
        collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(LoginTripinCollectionCell::kReuseIdentifier,
                                                                           indexPath));
    const TripinButtonComponent& key = contentData_.at(static_cast<std::size_t>(indexPath.row));
    if (indexPath.row == kTouchIDItem) {
        touchIDButton_ = cell->touchIDButton();
        auto weak = weakTripin();
        // Cells are reused, so the earlier action is removed first; without this each redraw would
        // add another one and a single touch would fire several times.
        touchIDButton_->removeTarget(nullptr, "touchIDButtonPressed:", platform::UIControlEventTouchUpInside);
        touchIDButton_->addTarget(nullptr, "touchIDButtonPressed:", [weak](platform::UIControl&) {
            if (auto self = weak.lock()) self->touchIDButtonPressed();
        }, platform::UIControlEventTouchUpInside);
    }
    cell->halfCircleView()->setHidden(true);
    // Both branches set the visibility of the same views, because a reused cell may have shown
    // another kind of item before the deal.
    if (!key.isKey()) {
        cell->titleLabel()->setText(std::string());
        // Of the items that are not keys, one with the Touch ID digit shows the button and any
        // other stays blank.
        cell->touchIDButton()->setHidden(key.digit != TripinButtonComponent::kTouchIDDigit);
        cell->circleView()->setHidden(true);
        cell->shapeImageView()->setHidden(true);
        cell->halfCircleImageView()->setHidden(true);
        cell->halfCircleView()->setText(std::nullopt);
    } else {
        const platform::UIColor color = key.colorValue().value_or(platform::UIColor::whiteColor());
        const platform::UIColor contrast = contrastColorFor(key);
        cell->titleLabel()->setText(std::to_string(key.digitValue()));
        cell->titleLabel()->setTextColor(platform::UIColor::whiteColor());
        cell->touchIDButton()->setHidden(true);
        cell->circleView()->setHidden(false);
        // Empties the ring, which may still be filled from the cell's previous use.
        cell->circleView()->setIsFull(false);
        cell->circleView()->setBorderColor(color);
        cell->circleView()->setLayerBackgroundColor(color);
        cell->shapeImageView()->setHidden(false);
        cell->shapeImageView()->setImage(TriPinShapeImages::imageForShapeName(key.shape.value_or(""), contrast));
        cell->halfCircleImageView()->setHidden(false);
        cell->halfCircleImageView()->setImage(
            TriPinShapeImages::halfCircleImage(color, cell->halfCircleImageView()->bounds().size));
        cell->halfCircleView()->setColor(contrast);
        // What a person reads off the key on the terminal: its colour and shape.
        cell->halfCircleImageView()->setAccessibilityLabel(key.color);
        cell->shapeImageView()->setAccessibilityLabel(key.shape);
    }
    // While the screen has to be opened, a cell drawn now must take the moved-apart position for
    // its item. In the other case the transform is reset, since a reused cell could still carry an
    // old one.
    if (hasToBeOpened()) {
        auto window = view()->window();
        cell->setTransform(LoginScreenParts::openedCellTransform(
            indexPath.row, window ? window->bounds().size.width : view()->bounds().size.width));
    } else {
        cell->setTransform(platform::CGAffineTransformIdentity);
    }
    // Dark mode comes last because it overrides the white title colour set above.
    if (isDarkMode()) applyDarkModeToCell(*cell);
    return cell;
}

void LoginTripinViewController::applyDarkModeToCell(LoginTripinCollectionCell& cell) {
    cell.titleLabel()->setTextColor(platform::UIColor::blackColor());
    cell.touchIDButton()->setTitleColor(colorForDarkMode(), platform::UIControlStateNormal);
}

void LoginTripinViewController::collectionViewDidSelectItemAtIndexPath(platform::UICollectionView& collectionView,
                                                                       const platform::NSIndexPath& indexPath) {
    // Deselected at once, so no key stays selected between taps.
    collectionView.deselectItemAtIndexPath(indexPath, false);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The Touch ID and blank items end here, as does a row beyond the current deal.
    if (row >= contentData_.size() || !contentData_[row].isKey()) return;
    keyPressed(contentData_[row], indexPath.row);
}

// Handles one key. In set-up it opens the overlay for that key and records nothing yet; in the
// other modes it records the key and, once the code is full, submits it.
void LoginTripinViewController::keyPressed(const TripinButtonComponent& key, long index) {
    playTick();
    if (mode() == Setup) {
        // An overlay is still up or fading out. Its pointer is cleared when the fade ends, and
        // until then further keys are ignored.
        if (tripinSetupController_) return;
        initSetupView();
        tripinSetupController_->initWithTripinButton(key, index);
        if (isDarkMode()) tripinSetupController_->applyDarkMode();
        // Delete is hidden while a part is being chosen; didChooseTripinPart brings it back.
        eraseButton_->setAlpha(0);
        animateToSetupKeyboard();
        return;
    }
    // Keys beyond a full code are not recorded.
    if (tripinPassword_.size() < kCodeLength) {
        tripinPassword_.push_back(key);
        updateEnteredDigitDots();
    }
    // The opening flag lets a full code be submitted once: another tap during the delay finds it
    // set and stops here.
    if (tripinPassword_.size() < kCodeLength || isOpening()) return;
    setIsOpening(true);
    if (mode() == Collect) {
        // The keys are read when the delay ends, not when the last one is pressed. If they give no
        // candidates, the delegate is not called.
        after(kSubmitDelay, [](LoginTripinViewController& self) {
            auto candidates = TripinPassword::allTripinPasswordsToCheckWithTripinButtons(self.tripinPassword_);
            if (!candidates) return;
            if (auto d = self.delegate()) d->userDidEnterPassword(TripinPassword::joinedCandidates(*candidates));
        });
        return;
    }
    // Drops a passcode that touchIDDidProvidePassword may have stored, then blocks the keypad so
    // that the recorded keys stay as they are until the check.
    clearPassword();
    hideEraseButtonAnimated();
    disableKeyPad();
    after(kSubmitDelay, [](LoginTripinViewController& self) { self.passwordWasCompletelyEntered(); });
}

// Gives an empty list when the recorded keys yield no candidates, so callers need not handle a
// missing value.
std::vector<std::string> LoginTripinViewController::passwordCandidates() const {
    return TripinPassword::allTripinPasswordsToCheckWithTripinButtons(tripinPassword_).value_or(std::vector<std::string>{});
}

// ---- Set-up ----

void LoginTripinViewController::initSetupView() {
    std::shared_ptr<TripinSetupButtonExpansionViewController> overlay;
    if (auto storyboard = platform::UIStoryboard::storyboardWithName(kStoryboardName))
        overlay = std::dynamic_pointer_cast<TripinSetupButtonExpansionViewController>(
            storyboard->instantiateViewControllerWithIdentifier(TripinSetupButtonExpansionViewController::kStoryboardIdentifier));
    // Falls back to a plain instance when the storyboard is missing or gives a controller of
    // another type, so the overlay is non-null from here on.
    if (!overlay) overlay = std::make_shared<TripinSetupButtonExpansionViewController>();
    overlay->setIsDarkMode(isDarkMode());
    overlay->setDelegate(std::static_pointer_cast<LoginTripinViewController>(platform::UIViewController::shared_from_this()));
    auto overlayView = overlay->view();
    // Laid exactly over the keypad, but hidden and transparent until animateToSetupKeyboard shows
    // it.
    overlayView->setFrame(collectionView_->frame());
    overlayView->setAlpha(0);
    overlayView->setHidden(true);
    view()->addSubview(overlayView);
    tripinSetupController_ = overlay;
}

// Fades the keypad and Cancel out while the overlay fades in, then splits the key into its parts
// after kSplitDelay. The delayed step holds the overlay weakly, so one that has been dismissed is
// simply skipped.
void LoginTripinViewController::animateToSetupKeyboard() {
    auto overlay = tripinSetupController_;
    auto overlayView = overlay->view();
    overlayView->setHidden(false);
    auto cancel = cancelButton_;
    auto keypad = collectionView_;
    platform::UIView::animateWithDuration(kOverlayFadeDuration, [cancel, keypad, overlayView] {
        cancel->setAlpha(0);
        keypad->setAlpha(0);
        overlayView->setAlpha(1);
    });
    std::weak_ptr<TripinSetupButtonExpansionViewController> weakOverlay = overlay;
    platform::DispatchQueue::main()->after(kSplitDelay, [weakOverlay] {
        if (auto o = weakOverlay.lock()) o->applySplitModeOnComponents();
    });
}

// Takes the overlay's answer. A missing part adds nothing and just closes the overlay; a present
// one extends the code being entered. When that fills the code, set-up moves on in the same call,
// while the overlay is still fading.
void LoginTripinViewController::didChooseTripinPart(const std::optional<std::string>& part) {
    auto overlay = tripinSetupController_;
    if (!overlay) return;
    if (part && currentSize() < static_cast<int>(kCodeLength)) {
        codeBeingEntered() += *part;
        ++currentSize();
        updateEnteredDigitDots();
        // keyPressed has hidden Delete, and updateEnteredDigitDots restores it at the first entry
        // alone, so it is shown again here for the second and later ones. A full code leaves it
        // hidden.
        if (currentSize() != static_cast<int>(kCodeLength)) showEraseButtonAnimated();
        else hideEraseButtonAnimated();
    }
    // The parts start to come together first; the fade below waits kSplitDelay to give them time.
    overlay->applyNormalModeOnComponents();
    auto overlayView = overlay->view();
    auto cancel = cancelButton_;
    auto keypad = collectionView_;
    auto weak = weakTripin();
    // The overlay takes no more choices while it fades out.
    overlayView->setUserInteractionEnabled(false);
    platform::UIView::animateWithDuration(
        kOverlayFadeDuration, kSplitDelay, 0,
        [cancel, keypad, overlayView] {
            cancel->setAlpha(1);
            keypad->setAlpha(1);
            overlayView->setAlpha(0);
        },
        [weak, overlayView](bool) {
            overlayView->setHidden(true);
            overlayView->removeFromSuperview();
            // Clearing the pointer is what lets the next key press open a new overlay.
            if (auto self = weak.lock()) self->tripinSetupController_.reset();
        });
    // Below full length there is nothing more to do. A full second entry goes to confirmation; a
    // full first entry for the fake code is turned down if it equals the real one, and otherwise
    // has to be repeated.
    if (currentSize() != static_cast<int>(kCodeLength)) return;
    if (isConfirmation()) return confirmSetup();
    if (isFake() && isEnteredPasswordRealPassword()) {
        displayPasswordAlreadyInUseAlert();
        resetLoginController();
        return;
    }
    goToPasswordConfirmation();
}

void LoginTripinViewController::goToPasswordConfirmation() {
    // The padlocks are closed one by one because clearAllEnteredDigitDots would also reset the
    // first code's counter. The first code itself is left untouched, and only the confirmation
    // code starts again from empty.
    for (std::size_t i = 0; i < kCodeLength; ++i) setDot(i, false);
    setHeaderText(headerTextForPasswordConfirmation());
    crossFadeToNewDeal(true);
    setIsConfirmation(true);
    clearConfirmedPassword();
    confirmedPasswordSize_ = 0;
    setIsOpening(false);
}

void LoginTripinViewController::confirmSetup() {
    passwordWasConfirmed();
    // The counters are reset after the confirmation step has run, so the next set-up starts from
    // zero.
    passwordSize_ = 0;
    confirmedPasswordSize_ = 0;
}

// Shows a picture of the keypad over it, fades the keypad out, deals (when
// asked) and fades the new keypad in.
void LoginTripinViewController::crossFadeToNewDeal(bool deal) {
    auto picture = fakeImageview_;
    auto keypad = collectionView_;
    // The picture has to be taken while the keypad is still visible. Lying on top, it hides both
    // the fade-out and the redraw, so the viewer sees a single change from old keys to new.
    picture->setImage(Extras::captureView(keypad));
    picture->setAlpha(1);
    picture->setHidden(false);
    auto weak = weakTripin();
    // A damping of 1.0 lets the spring settle without bouncing.
    platform::UIView::animateWithDurationUsingSpring(
        kCrossFadeDuration, 0, 1.0, 0.5, 0, [keypad] { keypad->setAlpha(0); },
        [weak, deal, picture, keypad](bool) {
            auto self = weak.lock();
            if (!self) return;
            // Without a deal the keys already in contentData_ are drawn again, including any dealt
            // while the fade was running.
            if (deal) self->initContentData();
            else self->collectionView_->reloadData();
            platform::UIView::animateWithDurationUsingSpring(
                kCrossFadeDuration, 0, 1.0, 0.5, 0,
                [picture, keypad] {
                    keypad->setAlpha(1);
                    picture->setAlpha(0);
                },
                [picture](bool) { picture->setHidden(true); });
        });
}

// ---- Hooks ----

void LoginTripinViewController::enteredPasswordIsWrong() {
    shakeKeypadForWrongCode({enteredDigitsDotsView_});
    // The reset that follows deals the new keypad under the picture.
    crossFadeToNewDeal(false);
}

void LoginTripinViewController::setTriesCount(int count) {
    // The base class gets the count first, because the header text below is built from the current
    // count. Set-up and Collect keep the header they have.
    LoginController::setTriesCount(count);
    if (mode() == Unlock || mode() == Category) setHeaderText(headerTextForCurrentTriesCount());
}

std::shared_ptr<platform::UIView> LoginTripinViewController::keypadView() const { return collectionView_; }

// Keys need no recolouring here, since each cell takes its dark colours when it is drawn.
void LoginTripinViewController::applyDarkMode() {
    LoginController::applyDarkMode();
    if (eraseButton_) eraseButton_->setTitleColor(platform::UIColor::blackColor(), platform::UIControlStateNormal);
}

// An empty passcode gives the keypad back and starts no check. Any other is shown as a full row of
// open padlocks and checked after 0.2 s, the time Delete takes to fade out.
void LoginTripinViewController::touchIDDidProvidePassword(const std::string& password) {
    setPassword(password);
    if (password.empty()) {
        enableKeyPad();
        return;
    }
    hideEraseButtonAnimated();
    for (std::size_t i = 0; i < kCodeLength; ++i) setDot(i, true);
    // With no key recorded the check takes this passcode unchanged.
    tripinPassword_.clear();
    after(0.2, [](LoginTripinViewController& self) { self.passwordWasCompletelyEntered(); });
}

void LoginTripinViewController::resetLoginController() {
    LoginController::resetLoginController();
    // Without padlocks the view has not loaded, so the base class reset is all that applies.
    // Otherwise the entries are cleared before the new deal, so no key from the old one remains
    // recorded.
    if (dots_.empty()) return;
    clearAllEnteredDigitDots();
    initContentData();
}

// ---- Opening and closing ----

void LoginTripinViewController::openLoginControllerAnimated(bool animated, std::function<void()> completion) {
    // Moving by the window's longer side clears the screen in either orientation. With a longer
    // side of 800 and padlocks 150 wide, the row travels 950 points to the right; the header goes
    // left in the same way.
    const double m = LoginScreenParts::longerSideOfWindow(*view());
    auto keypad = collectionView_;
    auto dots = enteredDigitsDotsView_;
    auto header = loginControllerLabel_;
    // Set before the animation starts, so that a deal made during it changes the data without
    // redrawing the moving cells.
    openingAnimationRunning_ = true;
    openLoginWithAnimation(
        [keypad, dots, header, m] {
            LoginScreenParts::moveCellsApart(*keypad, m);
            dots->setTransform(platform::CGAffineTransformMakeTranslation(m + dots->bounds().size.width, 0));
            header->setTransform(platform::CGAffineTransformMakeTranslation(-(m + header->bounds().size.width), 0));
        },
        animated,
        [weak = weakTripin(), completion] {
            if (auto self = weak.lock()) {
                // The flag must be cleared before the deal, or initContentData would skip the
                // reload and leave the old keys on screen.
                self->openingAnimationRunning_ = false;
                self->enableKeyPad();
                self->initContentData();
            }
            // The caller is told even if the controller has gone in the meantime.
            if (completion) completion();
        });
}

void LoginTripinViewController::closeLoginControllerAnimated(bool animated) {
    // Entries are cleared first, so the padlocks come back closed.
    clearAllEnteredDigitDots();
    auto keypad = collectionView_;
    auto dots = enteredDigitsDotsView_;
    auto header = loginControllerLabel_;
    closeLoginWithAnimation([keypad, dots, header] { LoginScreenParts::moveBack(keypad.get(), {dots, header}); }, animated,
                            nullptr);
}

}  // namespace kestrin
