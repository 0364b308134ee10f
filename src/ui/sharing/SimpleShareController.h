#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIViewController.h"

namespace platform {
class MFMailComposeViewController;
class MFMailComposeViewControllerDelegate;
}  // namespace platform

namespace kestrin {

class ItemInterationController;

// The mail that sends items as attachments: subject "Secret Thing", a short
// HTML greeting and one attachment per item, in the items' order (a PDF for
// a card). Main thread.
class SimpleShareController : public platform::UIViewController {
public:
    static constexpr const char* kSubject = "Secret Thing";
    static constexpr const char* kGreeting = "Hi";
    static constexpr const char* kMessage = "I would like to share with you this item.";
    static constexpr const char* kNoMailTitle = "Error";
    static constexpr const char* kNoMailMessage = "This device cannot send emails. Please set up an account.";

    // The HTML body with the (localised) greeting and message.
    static std::string mailBody(const std::string& greeting, const std::string& message);

    // A new composer, not presented, whose end the delegate hears; null,
    // after an alert, when the device cannot send mail.
    static std::shared_ptr<platform::MFMailComposeViewController> mailPickerForSharingItemICs(
        const std::vector<std::shared_ptr<ItemInterationController>>& items,
        const std::shared_ptr<platform::MFMailComposeViewControllerDelegate>& delegate);
};

}  // namespace kestrin
