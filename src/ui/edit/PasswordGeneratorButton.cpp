/*
 * Connects the generator button of a password row with the generator screen and the editing
 * screen. A tap goes from the button to the row's edit delegate, which presents the generator; a
 * chosen password comes back here, is put into the row's field and is then collected by that
 * delegate. The row is held weakly, and the delegate is looked up through it each time, so calls
 * after the row has gone do nothing.
 */
#include "ui/edit/PasswordGeneratorButton.h"

#include "ui/browser/PasswordGeneratorController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UITextField.h"
#include "ui/edit/EditTableViewCell.h"
#include "ui/edit/EditTableViewCellDelegate.h"

namespace kestrin {

// The cell must not be null. The tap handler holds the button weakly, because the button itself
// stores the handler and a strong pointer would keep it alive for good.
std::shared_ptr<PasswordGeneratorButton> PasswordGeneratorButton::installOnCell(
    const std::shared_ptr<EditTableViewCell>& cell) {
    auto button = std::make_shared<PasswordGeneratorButton>();
    button->cell_ = cell;
    button->setFrame(platform::CGRectMake(0, 0, kSize, kSize));
    if (auto image = platform::UIImage::imageNamed(kImageName)) button->setImage(image, platform::UIControlStateNormal);
    button->setAccessibilityLabel(platform::NSLocalizedString(kAccessibilityLabel));
    std::weak_ptr<PasswordGeneratorButton> weak = button;
    button->addTarget(weak, "showGenerator", [weak](platform::UIControl&) {
        if (auto me = weak.lock()) me->showGenerator();
    }, platform::UIControlEventTouchUpInside);
    cell->setAccessoryView(button);
    return button;
}

PasswordGeneratorButton::PasswordGeneratorButton() : platform::UIButton(platform::UIButtonType::Custom) {}

std::shared_ptr<EditTableViewCellDelegate> PasswordGeneratorButton::host() const {
    auto cell = cell_.lock();
    return cell ? cell->editCellDelegate() : nullptr;
}

const std::shared_ptr<PasswordGeneratorController>& PasswordGeneratorButton::generator() {
    if (!generator_) {
        generator_ = std::make_shared<PasswordGeneratorController>();
        // Needs the button to be owned by a shared pointer already, so the generator is made on
        // first use and not in the constructor.
        generator_->setDelegate(sharedAs<PasswordGeneratorButton>());
    }
    return generator_;
}

void PasswordGeneratorButton::showGenerator() {
    platform::assertMainQueue();
    auto h = host();
    if (!h) return;
    // The field is set again at each tap, before the screen is shown, so the generator works with
    // the row's current field.
    if (auto cell = cell_.lock()) generator()->setAssociatedTextField(cell->fieldValue());
    h->showPasswordOptionsWithControllerFromButton(generator(), sharedAs<platform::UIView>());
}

void PasswordGeneratorButton::passwordGeneratorDidChoosePassword(PasswordGeneratorController&,
                                                                 const std::string& password) {
    auto cell = cell_.lock();
    if (!cell) return;
    // The text goes into the field first, because updateAllCardDataFromView reads the card data
    // from the views.
    cell->fieldValue()->setText(password);
    // Hiding the popover may report a dismissal back to this object. While the flag is set,
    // PasswordGeneratorDismissWithoutChange ignores that report, so a chosen password is not also
    // handled as a cancelled one.
    choosing_ = true;
    if (auto h = host()) {
        h->updateAllCardDataFromView();
        h->hidePasswordOptions();
    }
    choosing_ = false;
}

void PasswordGeneratorButton::PasswordGeneratorDismissWithoutChange(PasswordGeneratorController&) {
    // Closed another way (a tap outside): the screen forgets its popover without dismissing twice.
    if (choosing_) return;
    // Reached only for a dismissal outside the choosing step. If the row or its delegate has gone,
    // there is no screen left to tell.
    if (auto h = host()) h->releasePasswordGeneratorController();
}

}  // namespace kestrin
