/*
 * Builds a mail composer filled with subject, HTML greeting and attachments, and leaves presenting
 * it to the caller. Whether the device can send mail is settled first, so a null result means that
 * the user has already seen an alert.
 */
#include "ui/sharing/SimpleShareController.h"

#include "common/DeviceUtil.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/UINavigationBar.h"
#include "ui/cards/ItemInterationController+Export.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin {

// Both texts are inserted as they are, so they must already be fit for HTML. "Hi" as greeting
// starts the paragraph with "Hi, " and a line break, followed by the message.
std::string SimpleShareController::mailBody(const std::string& greeting, const std::string& message) {
    // The body is left open after its last paragraph, as mail programs accept.
    return "<html><head> <meta http-equiv=\"Content-Type\" content=\"multipart/mixed; charset=iso-8859-1\">"
           "<style> table { width:320px; border:1px solid silver; border-collapse:collapse; margin:5px;} "
           "td {padding:5px;} td.label { padding:5px;color:gray; font-size:0.9em; text-align:right; width: 80px;} "
           "</style></head> <body><p>" +
           greeting + ", <br />" + message + "<br /></p><p></p><p>";
}

std::shared_ptr<platform::MFMailComposeViewController> SimpleShareController::mailPickerForSharingItemICs(
    const std::vector<std::shared_ptr<ItemInterationController>>& items,
    const std::shared_ptr<platform::MFMailComposeViewControllerDelegate>& delegate) {
    if (!platform::MFMailComposeViewController::canSendMail()) {
        Utils::showAlert(platform::NSLocalizedString(kNoMailTitle), platform::NSLocalizedString(kNoMailMessage));
        return nullptr;
    }
    auto composer = std::make_shared<platform::MFMailComposeViewController>();
    composer->setMailComposeDelegate(delegate);
    composer->setSubject(platform::NSLocalizedString(kSubject));
    composer->setMessageBody(mailBody(platform::NSLocalizedString(kGreeting), platform::NSLocalizedString(kMessage)),
                             true);
    for (const auto& item : items) {
        // Null items, and below them items that yield no data, are passed over without notice. The
        // mail can thus hold fewer attachments than there are items, with the order of the rest
        // unchanged.
        if (!item) continue;
        const platform::Value attachment = Export::createAttachedFileForMail(*item);
        const auto* data = attachment["data"].data();
        if (!data) continue;
        composer->addAttachmentData(*data, attachment["mineType"].stringOr(), attachment["fileName"].stringOr());
    }
    // A default style that callers may replace before presenting; the PDF activity sets full
    // screen and a vertical cover.
    composer->setModalPresentationStyle(platform::UIModalPresentationStyle::PageSheet);
    composer->setModalTransitionStyle(platform::UIModalTransitionStyle::CrossDissolve);
    if (!DeviceUtil::isCurrentDeviceiPad()) {
        // Hue 0, saturation 0, brightness 0.1.
        composer->navigationBar()->setTintColor(platform::UIColor::colorWithWhite(0.1, 1.0));
    }
    return composer;
}

}  // namespace kestrin
