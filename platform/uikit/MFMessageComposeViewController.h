/*
 * Holds one text-message draft with its screen and delegate, and gives static access to the
 * messages sent in this process. The app fills the draft through the setters, and the buttons lead
 * to userCancelled() or userSent(), which end in the private finish().
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/MFMessageComposeViewControllerDelegate.h"

namespace platform {

class MFMessageComposeViewController;
class ComposeScreenController;

// The text-message composer: recipients and body set by the app, shown for
// the user to cancel or send. Sent messages are recorded in memory.
class MFMessageComposeViewController : public UINavigationController {
public:
    MFMessageComposeViewController() = default;

    static bool canSendText();
    static void setCanSendText(bool can);
    struct SentMessage {
        std::vector<std::string> recipients;
        std::string subject;
        std::string body;
        std::vector<std::string> attachmentNames;
    };
    // A reference to the live list, not a snapshot: later sends extend it and clearSentMessages()
    // empties it.
    static const std::vector<SentMessage>& sentMessages();
    static void clearSentMessages();

    std::shared_ptr<MFMessageComposeViewControllerDelegate> messageComposeDelegate() const {
        // Null when no delegate was set or when it has since been destroyed.
        return messageDelegate_.lock();
    }
    void setMessageComposeDelegate(const std::shared_ptr<MFMessageComposeViewControllerDelegate>& d) {
        messageDelegate_ = d;
    }
    const std::vector<std::string>& recipients() const { return message_.recipients; }
    void setRecipients(std::vector<std::string> recipients);
    const std::string& body() const { return message_.body; }
    void setBody(std::string body);
    void setSubject(std::string subject);
    bool addAttachmentData(Bytes data, std::string typeIdentifier, std::string fileName);

    void userCancelled();
    void userSent();

    void loadView() override;

private:
    void refresh();
    void finish(MessageComposeResult result);

    SentMessage message_;
    // Weak, so a delegate that owns the composer forms no cycle with it.
    std::weak_ptr<MFMessageComposeViewControllerDelegate> messageDelegate_;
    // Null until the first refresh().
    std::shared_ptr<ComposeScreenController> screen_;
    // Set by the first finish() and not reset, so one composer reports one result.
    bool finished_ = false;
};

}  // namespace platform
