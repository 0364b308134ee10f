/*
 * Shows the older, index-based alert through a UIAlertController and turns its button taps into
 * delegate calls. show() copies the title, message and buttons as they stand into a new
 * controller, so later changes to the buttons wait for the next show(). Both a tap and a dismissal
 * by the app end in clicked(), which tells the delegate.
 */
#include "platform/uikit/UIAlertView.h"

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"

namespace platform {

UIAlertView::UIAlertView(std::optional<std::string> title, std::optional<std::string> message,
                         const std::shared_ptr<UIAlertViewDelegate>& delegate,
                         std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(delegate),
      cancel_(std::move(cancelButtonTitle)), others_(std::move(otherButtonTitles)) {}

long UIAlertView::numberOfButtons() const { return static_cast<long>(others_.size()) + (cancel_ ? 1 : 0); }

// Undoes the shift that the cancel button causes. With a cancel button and others A and B, index 2
// becomes 1 and gives B; without one, index 2 is past the end and gives nullopt. A negative index
// gives nullopt in both cases.
std::optional<std::string> UIAlertView::buttonTitleAtIndex(long index) const {
    if (cancel_) {
        if (index == 0) return cancel_;
        --index;
    }
    if (index < 0 || index >= static_cast<long>(others_.size())) return std::nullopt;
    return others_[static_cast<size_t>(index)];
}

long UIAlertView::addButtonWithTitle(const std::string& title) {
    others_.push_back(title);
    // The new button is the last one: a cancel button and two others make three, so the index is
    // 2.
    return numberOfButtons() - 1;
}

void UIAlertView::ensureFields() {
    size_t wanted = 0;
    switch (alertViewStyle) {
        case UIAlertViewStyle::Default: wanted = 0; break;
        case UIAlertViewStyle::SecureTextInput:
        case UIAlertViewStyle::PlainTextInput: wanted = 1; break;
        case UIAlertViewStyle::LoginAndPasswordInput: wanted = 2; break;
    }
    // Adds only the missing fields, so repeated calls keep those the app already holds. For a
    // login, the field made at size 0 is "Login" in plain text, and the one made at size 1 is
    // "Password" and secure.
    while (fields_.size() < wanted) {
        auto field = std::make_shared<UITextField>();
        const bool secure = alertViewStyle == UIAlertViewStyle::SecureTextInput ||
                            (alertViewStyle == UIAlertViewStyle::LoginAndPasswordInput && fields_.size() == 1);
        field->setSecureTextEntry(secure);
        if (alertViewStyle == UIAlertViewStyle::LoginAndPasswordInput) field->setPlaceholder(fields_.empty() ? "Login" : "Password");
        fields_.push_back(field);
    }
}

std::shared_ptr<UITextField> UIAlertView::textFieldAtIndex(long index) {
    ensureFields();
    if (index < 0 || index >= static_cast<long>(fields_.size())) return nullptr;
    return fields_[static_cast<size_t>(index)];
}

bool UIAlertView::isVisible() const {
    const auto controller = controller_.lock();
    return controller && controller->presentingViewController();
}

void UIAlertView::show() {
    if (isVisible()) return;
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto top = window ? window->rootViewController() : nullptr;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    // Without a key window or a root controller there is nothing to present over, and the call
    // does nothing.
    if (!top) return;
    ensureFields();
    auto controller = UIAlertController::alertControllerWithTitle(title_, message_, UIAlertControllerStyle::Alert);
    // The controller makes its own field objects, so what the app set beforehand is carried over:
    // text, placeholder and secure entry.
    for (const auto& field : fields_) {
        auto shared = field;
        controller->addTextFieldWithConfigurationHandler([shared](UITextField& made) {
            made.setText(shared->text());
            made.setPlaceholder(shared->placeholder());
            made.setSecureTextEntry(shared->isSecureTextEntry());
        });
    }
    // Each button keeps the alert view while its controller lives.
    auto self = shared_from_this();
    // Each callback keeps its index here, not its place on screen. With a cancel button and two
    // others the controller shows Cancel last, yet a tap on it still reports 0.
    for (long i = 0; i < numberOfButtons(); ++i) {
        const bool isCancel = cancel_ && i == 0;
        controller->addAction(UIAlertAction::actionWithTitle(
            buttonTitleAtIndex(i), isCancel ? UIAlertActionStyle::Cancel : UIAlertActionStyle::Default,
            [self, i](UIAlertAction&) { self->clicked(i, true); }));
    }
    // The fields the app holds are the ones the alert shows.
    fields_ = controller->textFields();
    controller_ = controller;
    top->presentViewController(controller, true);
}

void UIAlertView::clicked(long index, bool tellClick) {
    // Holds the alert view through the calls, in case a delegate drops the last other reference to
    // it.
    auto keep = shared_from_this();
    // The delegate is held weakly, so it is locked once: if it is still alive, it stays so for all
    // the calls.
    auto d = delegate();
    if (d && tellClick) d->alertViewClickedButtonAtIndex(*this, index);
    if (d) d->alertViewWillDismissWithButtonIndex(*this, index);
    if (d) d->alertViewDidDismissWithButtonIndex(*this, index);
}

void UIAlertView::dismissWithClickedButtonIndex(long index, bool animated) {
    // The chain of pointers below relies on this test, which proves both the controller and its
    // presenter exist.
    if (!isVisible()) return;
    auto keep = shared_from_this();
    controller_.lock()->presentingViewController()->dismissViewControllerAnimated(animated, [keep, index] {
        // No tap took place, so the delegate hears of the dismissal but not of a click.
        keep->clicked(index, false);
    });
}

}  // namespace platform
