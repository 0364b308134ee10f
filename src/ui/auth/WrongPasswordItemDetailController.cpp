/*
 * Shows one recorded break-in attempt and lets the user delete it or export its photo. loadView
 * finds or builds the three views that viewDidLoad then fills from item_, so it has to leave all
 * three set. Both buttons go through confirm, which runs deleteItem or exportPhoto only after the
 * user agrees. The photo bytes stay in the shared WrongLoginItems store and are looked up by item_
 * when they are needed.
 */
#include "ui/auth/WrongPasswordItemDetailController.h"

#include "auth/WrongLoginItems.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/uikit/NibLayout.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "ui/auth/AuthAlerts.h"

namespace kestrin {
namespace {

// The cast gives null both when no view has the tag and when the view is of another class, so
// loadView needs only one check.
template <class T>
std::shared_ptr<T> outlet(const std::shared_ptr<platform::UIView>& root, long tag) {
    return std::dynamic_pointer_cast<T>(root->viewWithTag(tag));
}

}  // namespace

WrongPasswordItemDetailController::WrongPasswordItemDetailController(platform::Value item) : item_(std::move(item)) {}

void WrongPasswordItemDetailController::loadView() {
    platform::Error error;
    auto layout = platform::NibLayout::layoutNamed(kLayoutName, nullptr, &error);
    auto root = layout ? layout->instantiate() : nullptr;
    if (root) {
        thiefImage_ = outlet<platform::UIImageView>(root, kThiefImageTag);
        titleLabel_ = outlet<platform::UILabel>(root, kTitleLabelTag);
        dateLabel_ = outlet<platform::UILabel>(root, kDateLabelTag);
    }
    // One missing part is enough to drop the whole layout: the root and all three views are
    // replaced together, so parts of two view trees never mix. Only layoutNamed is given the
    // error, so a missing tag adds no cause to the log line.
    if (!thiefImage_ || !titleLabel_ || !dateLabel_) {
        DDLogError("WrongPasswordItemDetailController: the layout {} is missing or incomplete: {}", kLayoutName,
                   error.localizedDescription());
        // A plain view with the same parts, so the attempt still shows.
        root = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 320, 568));
        // The parts are stacked on the 568-point height: photo 0 to 420, title 432 to 460, date
        // 462 to 502.
        thiefImage_ = std::make_shared<platform::UIImageView>(platform::CGRectMake(0, 0, 320, 420));
        titleLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(16, 432, 288, 28));
        dateLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(16, 462, 288, 40));
        for (const auto& part : std::vector<std::shared_ptr<platform::UIView>>{thiefImage_, titleLabel_, dateLabel_})
            root->addSubview(part);
    }
    // The photo takes the room the labels leave; the labels follow the width.
    thiefImage_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    // The flexible top margin keeps the labels at their distance from the bottom edge while the
    // photo above them grows or shrinks.
    for (const auto& label : {titleLabel_, dateLabel_})
        label->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleTopMargin);
    setView(root);
}

void WrongPasswordItemDetailController::viewDidLoad() {
    setTitle(platform::NSLocalizedString("Break-in Report"));
    // The controller owns the buttons, so handlers with a strong reference would form a cycle and
    // keep the screen alive.
    std::weak_ptr<WrongPasswordItemDetailController> weak = sharedAs<WrongPasswordItemDetailController>();
    deleteButton_ = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Trash);
    deleteButton_->setTargetAction({}, "deleteTouched:", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->deleteTouched();
    });
    shareButton_ = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Action);
    shareButton_->setTargetAction({}, "shareTouched:", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->shareTouched();
    });
    navigationItem()->setRightBarButtonItems({deleteButton_, shareButton_});

    // Stays null when the store has no bytes and also when the bytes do not decode. Both cases get
    // the placeholder and a disabled share button; the attempt can still be deleted.
    std::shared_ptr<platform::UIImage> photo;
    if (auto bytes = WrongLoginItems::sharedInstance()->photoDataForItem(item_)) photo = platform::UIImage::imageWithData(*bytes);
    if (photo) {
        thiefImage_->setImage(photo);
        thiefImage_->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    } else {
        // Template mode draws the icon's shape in the tint colour set below, and Center keeps it
        // at its own size instead of stretching it.
        auto placeholder = platform::UIImage::imageNamed(kNoImageIcon);
        thiefImage_->setImage(placeholder ? placeholder->imageWithRenderingMode(platform::UIImageRenderingMode::AlwaysTemplate)
                                          : nullptr);
        thiefImage_->setTintColor(platform::UIColor::colorWithWhite(0.7, 1));
        thiefImage_->setContentMode(platform::UIViewContentMode::Center);
        shareButton_->setEnabled(false);
    }
    // Aspect fill can make the photo larger than its view; clipping keeps it off the labels.
    thiefImage_->setClipsToBounds(true);
    auto headline = platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleHeadline);
    titleLabel_->setFont(platform::UIFont::boldSystemFontOfSize(headline.pointSize));
    titleLabel_->setText(WrongLoginItems::formatedCodeStringForItem(item_));
    dateLabel_->setFont(platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleCaption1));
    dateLabel_->setText(WrongLoginItems::formatedDateStringForItem(item_));
}

platform::UIInterfaceOrientationMask WrongPasswordItemDetailController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait;
}

void WrongPasswordItemDetailController::deleteTouched() {
    confirm(kDeleteTitle, kDeleteMessage, kDeleteTitle, [](WrongPasswordItemDetailController& self) { self.deleteItem(); });
}

void WrongPasswordItemDetailController::shareTouched() {
    confirm(kExportTitle, kExportMessage, kExportButton, [](WrongPasswordItemDetailController& self) { self.exportPhoto(); });
}

// Callers pass unlocalized texts, which are looked up here. The action receives the controller as
// an argument instead of capturing it, so the one weak reference below serves both callers: if the
// screen is gone when the button is pressed, nothing runs.
void WrongPasswordItemDetailController::confirm(const std::string& title, const std::string& message,
                                                const std::string& action,
                                                std::function<void(WrongPasswordItemDetailController&)> then) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        platform::NSLocalizedString(title), platform::NSLocalizedString(message), platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("Cancel"),
                                                              platform::UIAlertActionStyle::Cancel, nullptr));
    std::weak_ptr<WrongPasswordItemDetailController> weak = sharedAs<WrongPasswordItemDetailController>();
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString(action), platform::UIAlertActionStyle::Default,
        [weak, then = std::move(then)](platform::UIAlertAction&) {
            if (auto self = weak.lock()) then(*self);
        }));
    presentViewController(alert, true);
}

// The record is deleted before the pop, so the list, which rebuilds its rows in viewWillAppear, no
// longer finds it. Without a navigation controller the deletion still happens.
void WrongPasswordItemDetailController::deleteItem() {
    WrongLoginItems::sharedInstance()->deleteItem(item_);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void WrongPasswordItemDetailController::exportPhoto() {
    // The photo goes into the library as it was captured, not re-encoded.
    platform::Error error;
    // The bytes are read again, as the file may have gone since viewDidLoad enabled the button.
    // Missing bytes and a failed save end in the same alert, and a successful save returns without
    // a message.
    const std::optional<platform::Bytes> bytes = WrongLoginItems::sharedInstance()->photoDataForItem(item_);
    if (bytes && platform::PhotoLibrary::saveImageData(*bytes, &error)) return;
    DDLogError("The break-in photo could not be exported: {}", error.localizedDescription());
    AuthAlerts::showAlert(sharedAs<WrongPasswordItemDetailController>(), platform::NSLocalizedString(kExportTitle),
                          platform::NSLocalizedString(kExportFailedMessage));
}

}  // namespace kestrin
