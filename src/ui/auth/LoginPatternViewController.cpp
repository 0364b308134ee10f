/*
 * Builds the pattern screen and decides what a finished stroke leads to. viewDidLoad puts the grid
 * and its bars in one holder and makes this object both data source and delegate of the grid. Each
 * stroke arrives in loginPatternDidDrawPathWithValue, which stores the code and then, by mode,
 * moves on to confirmation, hands the code to the delegate or submits it. These follow-up steps
 * wait kSubmitDelay and go through after, so they are dropped if the controller is gone by then.
 */
#include "ui/auth/LoginPatternViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/media/AudioServices.h"
#include "platform/uikit/CAKeyframeAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/LoginPatternCollectionView.h"
#include "ui/auth/LoginPatternCollectionViewCell.h"
#include "ui/auth/LoginPatternLineView.h"
#include "ui/auth/LoginScreenParts.h"

namespace kestrin {
namespace {

using platform::CGRectMake;

constexpr double kCell = LoginPatternCollectionViewCell::kSide;
constexpr double kBar = 8;
// Room between a bar's end and a dot's centre.
constexpr double kInset = 30;

// Dot 6 is item 5, in column 2 and row 1, so with cells of 95 points its centre is (47.5 + 190,
// 47.5 + 95) = (237.5, 142.5).
platform::CGPoint centreOfDot(long number) {
    const long item = number - 1;
    return {kCell / 2 + kCell * static_cast<double>(item % 3), kCell / 2 + kCell * static_cast<double>(item / 3)};
}

}  // namespace

// The queued block holds only a weak reference, so waiting work does not keep the controller
// alive. shared_from_this requires that a shared_ptr already owns the controller.
void LoginPatternViewController::after(double seconds, std::function<void(LoginPatternViewController&)> work) {
    std::weak_ptr<LoginPatternViewController> weak =
        std::static_pointer_cast<LoginPatternViewController>(platform::UIViewController::shared_from_this());
    platform::DispatchQueue::main()->after(seconds, [weak, work = std::move(work)] {
        if (auto self = weak.lock()) work(*self);
    });
}

void LoginPatternViewController::viewDidLoad() {
    setPasswordType(3);
    auto root = view();
    const double width = root->bounds().size.width;
    root->setBackgroundColor(isDarkMode() ? AuthColors::lightBackground() : AuthColors::doorBackground());
    std::weak_ptr<LoginPatternViewController> weak =
        std::static_pointer_cast<LoginPatternViewController>(platform::UIViewController::shared_from_this());

    // The controller keeps its buttons, so their handlers refer back to it weakly; a strong
    // capture could keep both alive for good.
    cancelButton_ = LoginScreenParts::makeCancelButton([weak] {
        if (auto self = weak.lock()) self->cancelButtonPressed();
    });
    root->addSubview(cancelButton_);
    loginControllerLabel_ = LoginScreenParts::makeHeaderLabel(width);
    root->addSubview(loginControllerLabel_);

    touchIDButton_ = LoginScreenParts::makeTextButton(
        "Touch ID", CGRectMake((width - 120) / 2, 180 + kGridSide + 24, 120, 36), "touchIDButtonPressed:", [weak] {
            if (auto self = weak.lock()) self->touchIDButtonPressed();
        });
    root->addSubview(touchIDButton_);

    linePlaceHolder_ = std::make_shared<platform::UIView>(CGRectMake((width - kGridSide) / 2, 170, kGridSide, kGridSide));
    root->addSubview(linePlaceHolder_);
    auto layout = std::make_shared<platform::UICollectionViewFlowLayout>();
    layout->itemSize = {kCell, kCell};
    // With no gaps the dots sit one cell apart, which is what centreOfDot assumes. Any spacing
    // here would shift the dots away from the bars.
    layout->minimumInteritemSpacing = 0;
    layout->minimumLineSpacing = 0;
    collectionView_ = std::make_shared<LoginPatternCollectionView>(CGRectMake(0, 0, kGridSide, kGridSide), layout);
    collectionView_->setBackgroundColor(platform::UIColor::clearColor());
    collectionView_->registerClassForCell<LoginPatternCollectionViewCell>(LoginPatternCollectionViewCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<LoginPatternViewController>(platform::UIViewController::shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<platform::UICollectionViewDataSource>(self));
    collectionView_->setLinePlaceHolder(linePlaceHolder_);
    linePlaceHolder_->addSubview(collectionView_);
    makeLineViews();

    collectionView_->setPatternDelegate(std::static_pointer_cast<LoginPatternCollectionViewDelegate>(self));
    collectionView_->setShowPathLines(true);
    // Must come before initLineViews, which copies the grid's dark flag into each bar before
    // painting it.
    collectionView_->setIsDarkMode(isDarkMode());
    collectionView_->resetPattern();
    collectionView_->initLineViews();
    LoginController::viewDidLoad();
}

// The twenty bars between neighbouring dots, tagged 10 * smaller + larger number.
void LoginPatternViewController::makeLineViews() {
    // Centres of diagonal neighbours are 95 * sqrt(2), about 134.35 points, apart, and 30 off each
    // end leaves about 74.35. The frame is laid flat around the midpoint of the two dots, and
    // setLineType later turns it about its centre.
    const double diagonal = kCell * std::sqrt(2.0) - 2 * kInset;
    for (long a = 1; a <= 9; ++a) {
        for (long b = a + 1; b <= 9; ++b) {
            const long ra = (a - 1) / 3, ca = (a - 1) % 3, rb = (b - 1) / 3, cb = (b - 1) % 3;
            // Keeps pairs at most one row and one column apart. Dots 1 and 5 pass; 3 and 4 do not,
            // since they are two columns apart although their numbers follow each other.
            if (std::abs(ra - rb) > 1 || std::abs(ca - cb) > 1) continue;
            const platform::CGPoint p = centreOfDot(a), q = centreOfDot(b);
            platform::CGRect frame;
            // For dots 1 and 2, with centres at x = 47.5 and 142.5, the bar starts at 77.5, is 35
            // wide and ends at 112.5, 30 short of the second centre.
            if (ra == rb) frame = CGRectMake(p.x + kInset, p.y - kBar / 2, kCell - 2 * kInset, kBar);
            else if (ca == cb) frame = CGRectMake(p.x - kBar / 2, p.y + kInset, kBar, kCell - 2 * kInset);
            else frame = CGRectMake((p.x + q.x) / 2 - diagonal / 2, (p.y + q.y) / 2 - kBar / 2, diagonal, kBar);
            auto line = std::make_shared<LoginPatternLineView>(frame);
            // b starts above a, so the smaller number comes first, as the grid expects when it
            // looks a bar up by tag.
            line->setTag(a * 10 + b);
            // The bars are added after the grid and lie over it, so they must let touches through
            // to the dots.
            line->setUserInteractionEnabled(false);
            line->setAlpha(0);
            linePlaceHolder_->addSubview(line);
        }
    }
}

long LoginPatternViewController::collectionViewNumberOfItemsInSection(platform::UICollectionView&, long) { return 9; }

std::shared_ptr<platform::UICollectionViewCell> LoginPatternViewController::collectionViewCellForItemAtIndexPath(
    platform::UICollectionView& collectionView, const platform::NSIndexPath& indexPath) {
    auto cell = std::static_pointer_cast<LoginPatternCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(
            LoginPatternCollectionViewCell::kReuseIdentifier, indexPath));
    // The flag is set before setIsFull, which paints with it. That call also creates the ring
    // views of a new cell, without which dotAt finds no dot during a move.
    cell->setIsDarkMode(isDarkMode());
    cell->setIsFull(false);
    if (hasToBeOpened()) {
        // The view may not be in a window yet when cells are made, in which case its own width
        // stands in.
        auto window = view()->window();
        cell->setTransform(LoginScreenParts::openedCellTransform(
            indexPath.row, window ? window->bounds().size.width : view()->bounds().size.width));
    } else {
        // A reused cell can still carry a shifted transform, so it is reset explicitly.
        cell->setTransform(platform::CGAffineTransformIdentity);
    }
    return cell;
}

void LoginPatternViewController::loginPatternDidDrawPathWithValue(const std::string& pathValue) {
    // Stored at once, because the delayed steps below receive only the controller and not the
    // string.
    codeBeingEntered() = pathValue;
    switch (mode()) {
        case Setup:
            // A confirming stroke skips the in-use test. A first stroke for a fake code that
            // equals the real one is refused without delay and entry starts over.
            if (isConfirmation()) {
                after(kSubmitDelay, [](LoginPatternViewController& self) { self.passwordWasConfirmed(); });
            } else if (isFake() && isEnteredPasswordRealPassword()) {
                displayPasswordAlreadyInUseAlert();
                resetLoginController();
            } else {
                after(kSubmitDelay, [](LoginPatternViewController& self) { self.goToPasswordConfirmation(); });
            }
            break;
        case Collect:
            after(kSubmitDelay, [](LoginPatternViewController& self) {
                // The code is read when the delay ends, not when the stroke does.
                const std::string code = self.password();
                if (auto d = self.delegate()) d->userDidEnterPassword(code);
            });
            break;
        default:
            // Done before the wait rather than after it, so that another stroke does not replace
            // the stored code in between.
            disableKeyPad();
            after(kSubmitDelay, [](LoginPatternViewController& self) { self.passwordWasCompletelyEntered(); });
            break;
    }
}

void LoginPatternViewController::goToPasswordConfirmation() {
    // Sends the next stroke down the confirmation branch of loginPatternDidDrawPathWithValue.
    setIsConfirmation(true);
    setHeaderText(headerTextForPasswordConfirmation());
    setIsOpening(false);
}

void LoginPatternViewController::enteredPasswordIsWrong() { shakeKeypadForWrongCode({collectionView_}); }

void LoginPatternViewController::setTriesCount(int count) {
    // The base call goes first so that the header text is fetched with the new count in place. In
    // modes other than the two below the header stays as it is.
    LoginController::setTriesCount(count);
    if (mode() == Unlock || mode() == Category) setHeaderText(headerTextForCurrentTriesCount());
}

std::shared_ptr<platform::UIView> LoginPatternViewController::keypadView() const { return collectionView_; }

void LoginPatternViewController::applyDarkMode() {
    LoginController::applyDarkMode();
    // The buttons exist only once viewDidLoad has made them, hence the checks.
    if (cancelButton_) cancelButton_->setTitleColor(colorForDarkMode(), platform::UIControlStateNormal);
    if (touchIDButton_) touchIDButton_->setTitleColor(platform::UIColor::blackColor(), platform::UIControlStateNormal);
}

// Must follow viewDidLoad, which makes the views moved here. They are captured by shared_ptr, so
// the animation does not depend on the controller staying alive.
void LoginPatternViewController::openLoginControllerAnimated(bool animated, std::function<void()> completion) {
    const double m = LoginScreenParts::longerSideOfWindow(*view());
    auto grid = collectionView_;
    auto header = loginControllerLabel_;
    auto touchID = touchIDButton_;
    std::weak_ptr<LoginPatternViewController> weak =
        std::static_pointer_cast<LoginPatternViewController>(platform::UIViewController::shared_from_this());
    openLoginWithAnimation(
        [grid, header, touchID, m] {
            LoginScreenParts::moveCellsApart(*grid, m);
            // The shift is the window's longer side plus the header's own width: 800 and 320 give
            // -1120. The Touch ID button shares it, so the two travel together.
            const auto left = platform::CGAffineTransformMakeTranslation(-(m + header->bounds().size.width), 0);
            header->setTransform(left);
            touchID->setTransform(left);
        },
        animated,
        [weak, completion] {
            // If the controller is gone, only the enabling is skipped; the caller's completion
            // still runs.
            if (auto self = weak.lock()) self->enableKeyPad();
            if (completion) completion();
        });
}

void LoginPatternViewController::closeLoginControllerAnimated(bool animated) {
    auto grid = collectionView_;
    auto header = loginControllerLabel_;
    auto touchID = touchIDButton_;
    // Takes the same three views that opening moves, so a view added to one of the two methods
    // belongs in the other as well.
    closeLoginWithAnimation([grid, header, touchID] { LoginScreenParts::moveBack(grid.get(), {header, touchID}); },
                            animated, nullptr);
}

}  // namespace kestrin
