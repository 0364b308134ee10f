/*
 * Makes, lays out and serves one row of the other-apps list. The nib's factory creates the cell,
 * calls build for its parts and only then wires the button, which does not exist earlier. Whoever
 * fills the cell sets the texts and images through the getters and the address through actionURL.
 * A tap reads both back: actionURL decides between alert and opening, and the title label supplies
 * the name for the analytics event.
 */
#include "shell/KestrinAppCell.h"

#include <algorithm>

#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINib.h"
#include "settings/UIFont+kestrin.h"
#include "shell/LocalizedText.h"
#include "shell/RecordingServiceClient.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin {
namespace {

constexpr double kAppCellMargin = 15;
constexpr double kIconSize = 60;
constexpr double kPictureWidth = 60;
constexpr double kPictureHeight = 40;
constexpr double kButtonWidth = 80;
constexpr double kButtonHeight = 28;


}  // namespace

KestrinAppCell::KestrinAppCell(const std::optional<std::string>& reuseIdentifier)
    : platform::UITableViewCell(platform::UITableViewCellStyle::Default, reuseIdentifier) {}

// Makes all the parts before adding the first, so a layout pass sees either none of them or the
// full set. The button goes in last and so lies in front.
void KestrinAppCell::build() {
    appIcon_ = std::make_shared<platform::UIImageView>();
    appIcon_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    appTitle_ = std::make_shared<platform::UILabel>();
    appTitle_->setFont(customHeadLine());
    appDescription_ = std::make_shared<platform::UILabel>();
    appDescription_->setFont(customFootnote());
    appDescription_->setNumberOfLines(3);
    appDescriptionImage_ = std::make_shared<platform::UIImageView>();
    appDescriptionImage_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    actionButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    actionButton_->setTitle(L(kOpenButtonTitle), platform::UIControlStateNormal);
    for (const std::shared_ptr<platform::UIView>& part : std::vector<std::shared_ptr<platform::UIView>>{
             appIcon_, appTitle_, appDescription_, appDescriptionImage_, actionButton_})
        contentView()->addSubview(part);
}

void KestrinAppCell::registerNib() {
    platform::UINib::registerNib(kNibName, [](const std::shared_ptr<platform::UIResponder>&) {
        auto cell = std::make_shared<KestrinAppCell>();
        cell->build();
        // The button calls back into its own cell, never keeping it alive.
        std::weak_ptr<KestrinAppCell> weak = cell;
        cell->actionButton()->addTarget(nullptr, "actionTouched:", [weak](platform::UIControl&) {
            if (auto self = weak.lock()) self->actionTouched();
        }, platform::UIControlEventTouchUpInside);
        return std::vector<std::shared_ptr<platform::UIView>>{cell};
    });
}

void KestrinAppCell::layoutSubviews() {
    platform::UITableViewCell::layoutSubviews();
    // A cell made by the constructor alone has no parts; the icon stands for all of them, since
    // build makes them together.
    if (!appIcon_) return;
    const platform::CGRect bounds = contentView()->bounds();
    // The text column starts right of the icon with a margin on both sides of it: 15 + 60 + 15 =
    // 90. In a content view 320 wide this leaves 320 - 90 - 15 = 215 for the text; below a width
    // of 105 the result is held at 0 instead of going negative.
    const double textLeft = kAppCellMargin * 2 + kIconSize;
    const double textWidth = std::max(0.0, bounds.size.width - textLeft - kAppCellMargin);
    appIcon_->setFrame(platform::CGRectMake(kAppCellMargin, kAppCellMargin, kIconSize, kIconSize));
    appDescriptionImage_->setFrame(
        platform::CGRectMake(kAppCellMargin, kAppCellMargin * 2 + kIconSize, kPictureWidth, kPictureHeight));
    appTitle_->setFrame(platform::CGRectMake(textLeft, kAppCellMargin, textWidth, 24));
    appDescription_->setFrame(platform::CGRectMake(textLeft, kAppCellMargin + 26, textWidth, 54));
    // Placed from the bottom right corner, unlike the other parts. At 320 by 145 it starts at x
    // 225, y 102 and ends at y 130, level with the picture; in a row lower than 138 it would reach
    // into the description, which ends at y 95.
    actionButton_->setFrame(platform::CGRectMake(bounds.size.width - kAppCellMargin - kButtonWidth,
                                                 bounds.size.height - kAppCellMargin - kButtonHeight, kButtonWidth,
                                                 kButtonHeight));
}

// For the title "Kestrin for Mac" on a phone the result is "event:otherApps|Kestrin for
// Mac|otherApps-Kestrin for Mac-iPhone".
std::string KestrinAppCell::analyticsEvent(const std::string& title, bool isPhone) {
    const std::string label =
        TextFormat::fillFormat("%@-%@-%@", {kAnalyticsCategory, title, isPhone ? "iPhone" : "iPad"});
    return std::string("event:") + kAnalyticsCategory + "|" + title + "|" + label;
}

void KestrinAppCell::actionTouched() {
    if (actionURL.empty()) {
        auto alert = platform::UIAlertController::alertControllerWithTitle(L(kNoURLTitle), std::nullopt,
                                                                           platform::UIAlertControllerStyle::Alert);
        alert->addAction(platform::UIAlertAction::actionWithTitle(L("OK"), platform::UIAlertActionStyle::Cancel));
        // With no screen to present on, the alert is dropped and the tap ends here all the same.
        if (auto top = Utils::topViewController()) top->presentViewController(alert, true);
        return;
    }
    // Every idiom other than Phone is reported as iPad.
    const bool isPhone =
        platform::UIDevice::currentDevice()->userInterfaceIdiom() == platform::UIUserInterfaceIdiom::Phone;
    // Recorded before the system is asked, so an address that fails to open is counted as well.
    // The title is the text the label shows at the tap, or empty if it has none.
    RecordingServiceClient::analytics()->record(analyticsEvent(appTitle_->text().value_or(""), isPhone));
    // An address the system cannot open does nothing.
    if (!platform::UIApplication::sharedApplication()->openURL(actionURL))
        DDLogInfo("KestrinAppCell: no app opens {}", actionURL);
}

}  // namespace kestrin
