/*
 * Lays out an alert or action sheet by hand and runs the handler of the tapped action. The setters
 * and add methods change the stored content and then call rebuild(), which does nothing until the
 * view is loaded and from then on replaces the labels and buttons. Each button leads to
 * actionTapped(), which dismisses the alert before the handler runs. Text fields are kept from one
 * rebuild to the next, so their contents last, while labels and buttons are made anew.
 */
#include "platform/uikit/UIAlertController.h"

#include <algorithm>
#include <cmath>

#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextField.h"

namespace platform {

namespace {

constexpr double kAlertWidth = 270;
constexpr double kRowHeight = 44;

}  // namespace

std::shared_ptr<UIAlertController> UIAlertController::alertControllerWithTitle(std::optional<std::string> title,
                                                                               std::optional<std::string> message,
                                                                               UIAlertControllerStyle style) {
    return std::make_shared<UIAlertController>(std::move(title), std::move(message), style);
}

UIAlertController::UIAlertController(std::optional<std::string> title, std::optional<std::string> message,
                                     UIAlertControllerStyle style)
    : message_(std::move(message)), style_(style) {
    // The base setter is named directly because the override also rebuilds, and there is no view
    // yet.
    UIViewController::setTitle(std::move(title));
    setModalPresentationStyle(UIModalPresentationStyle::Custom);
}

void UIAlertController::setTitle(std::optional<std::string> title) {
    UIViewController::setTitle(std::move(title));
    rebuild();
}

void UIAlertController::setMessage(std::optional<std::string> message) {
    message_ = std::move(message);
    rebuild();
}

// Stored in the order added; displayedActions() moves the cancel action only when the buttons are
// laid out. A null action is ignored.
void UIAlertController::addAction(const std::shared_ptr<UIAlertAction>& action) {
    if (!action) return;
    if (action->style() == UIAlertActionStyle::Cancel &&
        std::any_of(actions_.begin(), actions_.end(),
                    [](const auto& a) { return a->style() == UIAlertActionStyle::Cancel; })) {
        // The platform refuses a second cancel action.
        DDLogError("UIAlertController can only have one action with a style of UIAlertActionStyleCancel");
        return;
    }
    actions_.push_back(action);
    rebuild();
}

void UIAlertController::addTextFieldWithConfigurationHandler(const std::function<void(UITextField&)>& configuration) {
    if (style_ != UIAlertControllerStyle::Alert) {
        DDLogError("Text fields can only be added to an alert controller of style UIAlertControllerStyleAlert");
        return;
    }
    auto field = std::make_shared<UITextField>();
    field->setBorderStyle(UITextBorderStyle::Line);
    // The app configures the field before it joins the layout; rebuild() later sets its frame, so
    // a frame set here does not last.
    if (configuration) configuration(*field);
    textFields_.push_back(field);
    rebuild();
}

std::vector<std::shared_ptr<UIAlertAction>> UIAlertController::displayedActions() const {
    std::vector<std::shared_ptr<UIAlertAction>> list;
    std::shared_ptr<UIAlertAction> cancel;
    for (const auto& a : actions_) {
        if (a->style() == UIAlertActionStyle::Cancel) {
            cancel = a;
        } else {
            list.push_back(a);
        }
    }
    if (cancel) {
        // The count includes the cancel action. In an alert, OK and Cancel become Cancel, OK; A,
        // Cancel and B become A, B, Cancel. An action sheet puts Cancel last even with two.
        if (style_ == UIAlertControllerStyle::Alert && actions_.size() == 2) {
            list.insert(list.begin(), cancel);
        } else {
            list.push_back(cancel);
        }
    }
    return list;
}

void UIAlertController::actionTapped(const std::shared_ptr<UIAlertAction>& action) {
    // A tap on a disabled action returns before the flag is set, so it does not use up the alert's
    // one tap.
    if (!action || !action->isEnabled() || handled_) return;
    handled_ = true;  // one tap closes the alert; others that follow do nothing
    auto self = std::static_pointer_cast<UIAlertController>(shared_from_this());
    // Holds the controller and the action, so both outlive the dismissal until the handler has
    // returned.
    auto run = [self, action] {
        if (action->handler()) action->handler()(*action);
    };
    if (presentingViewController()) {
        dismissViewControllerAnimated(true, run);
    } else {
        run();
    }
}

std::shared_ptr<UIButton> UIAlertController::buttonForAction(const std::shared_ptr<UIAlertAction>& action) {
    // Called for its effect: asking for the view loads it, and loading fills buttons_.
    view();
    for (const auto& [weak, button] : buttons_) {
        if (weak.lock() == action) return button;
    }
    return nullptr;
}

void UIAlertController::viewDidAppear(bool) {
    if (!textFields_.empty()) textFields_.front()->becomeFirstResponder();
}

void UIAlertController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Must come before rebuild(), which returns at once while no view is loaded.
    setView(view);
    rebuild();
}

void UIAlertController::viewDidLayoutSubviews() {
    const CGSize size = view()->bounds().size;
    // rebuild() records the size it laid out for, so a layout pass at an unchanged size ends here.
    // Without the test, every pass would replace the labels and buttons.
    if (size.width != builtSize_.width || size.height != builtSize_.height) rebuild();
}

void UIAlertController::rebuild() {
    if (!isViewLoaded()) return;
    auto container = view();
    // Only the alert's own views are laid out again: a view the app added
    // (a progress bar) stays, above them, as it does when the platform's
    // alert changes its message while shown.
    std::vector<std::shared_ptr<UIView>> added;
    // Walks a copy, since removing a view changes the container's own list. The sorting into own
    // and added views relies on the old labels and buttons_, so it must finish before these are
    // replaced below.
    for (const auto& sub : std::vector<std::shared_ptr<UIView>>(container->subviews())) {
        if (!isOwnView(sub)) added.push_back(sub);
        sub->removeFromSuperview();
    }
    buttons_.clear();
    const CGRect b = container->bounds();
    builtSize_ = b.size;
    // In a popover the sheet is the popover's content: from its top, on white.
    const bool inPopover = modalPresentationStyle() == UIModalPresentationStyle::Popover;
    container->setBackgroundColor(inPopover ? UIColor::whiteColor() : UIColor::colorWithWhite(0, 0.4));
    // Centres the column, and keeps it at the left edge if the container is narrower. A width of
    // 320 gives (320 - 270) / 2 = 25; a width of 200 would give -35 and is held at 0.
    const double x = std::max(0.0, (b.size.width - kAlertWidth) / 2);
    // The top of the content, moved down by each part as it is added. For a height of 480 an alert
    // starts at 160 and an action sheet at 240; in a popover both start at 8.
    double y = inPopover ? 8 : style_ == UIAlertControllerStyle::Alert ? b.size.height / 3 : b.size.height / 2;
    if (title()) {
        titleLabel_ = std::make_shared<UILabel>(CGRect{{x, y}, {kAlertWidth, 22}});
        titleLabel_->setText(title());
        titleLabel_->setNumberOfLines(0);
        titleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
        titleLabel_->setTextAlignment(NSTextAlignment::Center);
        // A long title, or one of several lines, wraps and takes their height.
        const double height = std::max(22.0, std::ceil(titleLabel_->sizeThatFits({kAlertWidth, 10000}).height));
        titleLabel_->setFrame(CGRect{{x, y}, {kAlertWidth, height}});
        container->addSubview(titleLabel_);
        y += height;
    }
    if (message_) {
        messageLabel_ = std::make_shared<UILabel>(CGRect{{x, y}, {kAlertWidth, 22}});
        messageLabel_->setText(message_);
        messageLabel_->setNumberOfLines(0);
        messageLabel_->setFont(UIFont::systemFontOfSize(13));
        messageLabel_->setTextAlignment(NSTextAlignment::Center);
        // A message of several lines takes their height, so the buttons come below it.
        const double height = std::max(22.0, std::ceil(messageLabel_->sizeThatFits({kAlertWidth, 10000}).height));
        messageLabel_->setFrame(CGRect{{x, y}, {kAlertWidth, height}});
        container->addSubview(messageLabel_);
        y += height;
    }
    for (const auto& field : textFields_) {
        // Each field takes a row of 32: 4 above, 24 for the field, 4 below. With x at 25 it starts
        // at 33 and is 270 - 16 = 254 wide.
        field->setFrame({{x + 8, y + 4}, {kAlertWidth - 16, 24}});
        container->addSubview(field);
        y += 32;
    }
    // The controller owns the buttons and they own their callbacks, so a strong pointer would keep
    // the controller alive for good.
    std::weak_ptr<UIAlertController> weak = std::static_pointer_cast<UIAlertController>(shared_from_this());
    for (const auto& action : displayedActions()) {
        auto button = std::make_shared<UIButton>(UIButtonType::System);
        button->setTitle(action->title(), UIControlStateNormal);
        button->setFrame({{x, y}, {kAlertWidth, kRowHeight}});
        std::weak_ptr<UIAlertAction> weakAction = action;
        button->addTarget(nullptr, "actionTapped:", [weak, weakAction](UIControl&) {
            auto self = weak.lock();
            auto a = weakAction.lock();
            if (self && a) self->actionTapped(a);
        }, UIControlEventTouchUpInside);
        container->addSubview(button);
        // Kept for buttonForAction(), and for isOwnView() to know this button at the next rebuild.
        buttons_.emplace_back(action, button);
        y += kRowHeight;
    }
    // Added last, in their former order, so they lie above the new content.
    for (const auto& view : added) container->addSubview(view);
}

bool UIAlertController::isOwnView(const std::shared_ptr<UIView>& view) const {
    if (!view) return false;
    // These labels may be null, which is why a null view is turned away first: it would otherwise
    // match an absent label.
    if (view == titleLabel_ || view == messageLabel_) return true;
    if (std::any_of(textFields_.begin(), textFields_.end(), [&](const auto& f) { return f == view; })) return true;
    return std::any_of(buttons_.begin(), buttons_.end(), [&](const auto& b) { return b.second == view; });
}

}  // namespace platform
