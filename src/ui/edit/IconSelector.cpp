/*
 * Lays out pictures as a grid of buttons in a scroll view and reports the tapped one. Pictures and
 * names sit in two parallel vectors, and a button's tag is the index into both. The grid is built
 * once, when the view loads, so pictures have to be added before that; later layout passes resize
 * the scroll view and its content but leave columns and buttons as they were. A tap goes to the
 * delegate, Done to the first controller of the navigation stack.
 */
#include "ui/edit/IconSelector.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UIScrollView.h"
#include "ui/edit/IconSelectorDelegate.h"

namespace kestrin {

IconSelector::IconSelector(const std::vector<std::string>& names, float buttonWidth) : buttonWidth_(buttonWidth) {
    for (const auto& name : names)
        if (auto image = platform::UIImage::imageNamed(name)) addImage(std::move(image), name);
}

void IconSelector::addImage(std::shared_ptr<platform::UIImage> image, std::string name) {
    // A null picture is refused together with its name, which keeps images_ and icons_ the same
    // length.
    if (!image) return;
    images_.push_back(std::move(image));
    icons_.push_back(std::move(name));
}

long IconSelector::numberOfItemsForWidth(double viewWidth, float buttonWidth) {
    if (buttonWidth <= 0) return 3;
    // The quotient is the number of whole buttons that fit with their 1-point gaps; one more
    // column is added, so the buttons come out a little narrower than asked. For a view of 320 and
    // a button of 79, 321 / 80 gives 4, hence 5 columns of (320 - 4) / 5 = 63.2 points.
    return static_cast<long>(std::floor((viewWidth + 1) / (buttonWidth + 1))) + 1;
}

double IconSelector::adjustedButtonWidthForWidth(double viewWidth, long columns) {
    if (columns < 1) columns = 1;
    return (viewWidth - static_cast<double>(columns - 1)) / static_cast<double>(columns);
}

double IconSelector::buttonHeightForWidth(double width, const std::shared_ptr<platform::UIImage>& firstImage) {
    // No picture, or one without a width, gives square buttons rather than a division by zero.
    if (!firstImage || firstImage->size().width <= 0) return width;
    return width * firstImage->size().height / firstImage->size().width;
}

long IconSelector::numberOfItems() const {
    // Worked out from the width at layout time, not the present one. Before the grid exists that
    // width is 0, so a button width of 79 gives 1 here while numberOfCol still returns 0.
    return numberOfItemsForWidth(gridWidth_, buttonWidth_);
}

double IconSelector::adjustedButtonWidth() const {
    return adjustedButtonWidthForWidth(gridWidth_, numberOfItemsForWidth(gridWidth_, buttonWidth_));
}

void IconSelector::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    if (isInNavigationController_) {
        std::weak_ptr<IconSelector> weak = sharedAs<IconSelector>();
        auto done = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Done"),
                                                                platform::UIBarButtonItemStyle::Done);
        // The screen owns the navigation item and so this button: a strong capture would be a
        // cycle that keeps the screen alive.
        done->setTargetAction(weak, "done", [weak](platform::UIBarButtonItem&) {
            if (auto me = weak.lock()) me->done();
        });
        navigationItem()->setRightBarButtonItem(done);
    }
    view()->setBackgroundColor(platform::UIColor::whiteColor());
    scrollView_ = std::make_shared<platform::UIScrollView>(view()->bounds());
    scrollView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                     platform::UIViewAutoresizingFlexibleHeight);
    scrollView_->showsVerticalScrollIndicator = true;
    view()->addSubview(scrollView_);
    // Comes last because the buttons are added to scrollView_.
    layoutGrid();
}

void IconSelector::viewDidLayoutSubviews() {
    platform::UIViewController::viewDidLayoutSubviews();
    if (!scrollView_) return;
    const auto bounds = view()->bounds();
    const double top = std::min(topLayoutGuide()->length(), bounds.size.height);
    // Each guide is cut to the height that is left, so the frame's height cannot go negative: with
    // a view 100 high and guides of 64 and 49, bottom becomes 36 and the height 0.
    const double bottom = std::min(bottomLayoutGuide()->length(), bounds.size.height - top);
    scrollView_->setFrame(platform::CGRectMake(0, top, bounds.size.width, bounds.size.height - top - bottom));
    // Rounds up, so that a part-filled last row counts: 10 pictures in 4 columns give 13 / 4 = 3
    // rows.
    const long rows = numberOfCol_ > 0 ? (static_cast<long>(images_.size()) + numberOfCol_ - 1) / numberOfCol_ : 0;
    // Uses gridWidth_, not the current width, because the buttons keep the frames layoutGrid gave
    // them and the content height has to match those.
    const double h = buttonHeightForWidth(adjustedButtonWidthForWidth(gridWidth_, numberOfCol_),
                                          images_.empty() ? nullptr : images_.front());
    scrollView_->setContentSize({bounds.size.width, (h + 1) * static_cast<double>(rows)});
}

void IconSelector::layoutGrid() {
    const double width = view()->bounds().size.width;
    gridWidth_ = width;
    numberOfCol_ = numberOfItemsForWidth(width, buttonWidth_);
    const double w = adjustedButtonWidthForWidth(width, numberOfCol_);
    const double h = buttonHeightForWidth(w, images_.empty() ? nullptr : images_.front());
    std::weak_ptr<IconSelector> weak = sharedAs<IconSelector>();
    long column = 0, row = 0;
    for (size_t i = 0; i < images_.size(); ++i) {
        auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
        button->setFrame(platform::CGRectMake((w + 1) * static_cast<double>(column), (h + 1) * static_cast<double>(row), w, h));
        button->setImage(images_[i], platform::UIControlStateNormal);
        button->setTag(static_cast<long>(i));
        // A picture without a name is announced by its position, counted from 1.
        button->setAccessibilityLabel(icons_[i].empty() ? std::to_string(i + 1) : icons_[i]);
        button->addTarget(weak, "buttonClicked:", [weak](platform::UIControl& sender) {
            if (auto me = weak.lock()) me->buttonClicked(sender.tag());
        }, platform::UIControlEventTouchUpInside);
        scrollView_->addSubview(button);
        buttons_.push_back(button);
        if (++column >= numberOfCol_) {
            column = 0;
            ++row;
        }
    }
    const long rows = (static_cast<long>(images_.size()) + numberOfCol_ - 1) / numberOfCol_;
    scrollView_->setContentSize({scrollView_->bounds().size.width, (h + 1) * static_cast<double>(rows)});
}

void IconSelector::buttonClicked(long index) {
    platform::assertMainQueue();
    // The method is public and the index need not come from a button's tag, hence the range check.
    if (index < 0 || index >= static_cast<long>(images_.size())) return;
    DDLogDebug("button clicked");
    selectedIcon_ = images_[static_cast<size_t>(index)];
    selectedIconName_ = icons_[static_cast<size_t>(index)];
    if (auto d = delegate_.lock()) d->iconViewFinishedSelecting(*this);
}

void IconSelector::done() {
    // Passes over delegate_ and looks at the bottom of the stack instead. Nothing happens without
    // a navigation controller, or when that first controller is no IconSelectorDelegate. No tap is
    // required first, so the selection may still be empty when the call arrives.
    auto navigation = navigationController();
    if (!navigation || navigation->viewControllers().empty()) return;
    // The first controller of the stack finishes the choice when it can.
    if (auto first = std::dynamic_pointer_cast<IconSelectorDelegate>(navigation->viewControllers().front()))
        first->iconViewFinishedSelecting(*this);
}

}  // namespace kestrin
