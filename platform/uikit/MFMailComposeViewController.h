#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/uikit/MailOutbox.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/MFMailComposeViewControllerDelegate.h"

namespace platform {

class MFMailComposeViewController;
class ComposeScreenController;

// The mail composer: recipients, subject, body and attachments set by the
// app, shown for the user to cancel or send. Sending writes the mail as an
// .eml file to the device's outbox (MailOutbox) and records it in memory.
class MFMailComposeViewController : public UINavigationController {
public:
    MFMailComposeViewController();

    // Whether mail can be sent on this device (true unless a test says otherwise).
    static bool canSendMail();
    static void setCanSendMail(bool can);
    // The mails sent in this process, oldest first, with their .eml files.
    struct SentMail {
        ComposedMail mail;
        std::filesystem::path file;
    };
    static const std::vector<SentMail>& sentMails();
    static void clearSentMails();

    std::shared_ptr<MFMailComposeViewControllerDelegate> mailComposeDelegate() const { return mailDelegate_.lock(); }
    void setMailComposeDelegate(const std::shared_ptr<MFMailComposeViewControllerDelegate>& d) { mailDelegate_ = d; }
    void setToRecipients(std::vector<std::string> recipients);
    void setCcRecipients(std::vector<std::string> recipients);
    void setBccRecipients(std::vector<std::string> recipients);
    void setSubject(std::string subject);
    void setMessageBody(std::string body, bool isHTML);
    void addAttachmentData(Bytes data, std::string mimeType, std::string fileName);
    // An attachment read from the file when the mail is sent (streamed, not
    // loaded); the file must stay until then.
    void addAttachmentFile(std::filesystem::path file, std::string mimeType, std::string fileName);
    const ComposedMail& mail() const { return mail_; }

    // The user's choices on the composer (its buttons call these).
    void userCancelled();
    void userSent();

    void loadView() override;

private:
    void refresh();
    void finish(MFMailComposeResult result, const std::optional<Error>& error);

    ComposedMail mail_;
    std::weak_ptr<MFMailComposeViewControllerDelegate> mailDelegate_;
    std::shared_ptr<ComposeScreenController> screen_;
    bool finished_ = false;
};

}  // namespace platform
