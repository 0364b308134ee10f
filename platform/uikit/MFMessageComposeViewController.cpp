/*
 * Shows a message draft as labelled lines on a compose screen and reports the user's cancel or
 * send to the delegate as one result. Setters change the draft and call refresh(), which builds
 * the screen on first use and then replaces its lines. Sending appends a copy of the draft to a
 * process-wide list before the delegate hears of it. The composer must be owned by a shared_ptr,
 * since refresh() and finish() both call shared_from_this().
 */
#include "platform/uikit/MFMessageComposeViewController.h"

#include <atomic>

#include "platform/uikit/ComposeScreenController.h"

namespace platform {

namespace {

std::atomic<bool> canSendTexts{true};

std::vector<MFMessageComposeViewController::SentMessage>& sentTexts() {
    static std::vector<MFMessageComposeViewController::SentMessage> messages;
    return messages;
}

}  // namespace

bool MFMessageComposeViewController::canSendText() { return canSendTexts.load(); }

void MFMessageComposeViewController::setCanSendText(bool can) { canSendTexts = can; }

const std::vector<MFMessageComposeViewController::SentMessage>& MFMessageComposeViewController::sentMessages() {
    return sentTexts();
}

void MFMessageComposeViewController::clearSentMessages() { sentTexts().clear(); }

void MFMessageComposeViewController::refresh() {
    if (!screen_) {
        // The screen belongs to this controller, so its button callbacks hold a weak reference; a
        // strong one would tie the two in an ownership cycle.
        std::weak_ptr<MFMessageComposeViewController> weak =
            std::static_pointer_cast<MFMessageComposeViewController>(shared_from_this());
        screen_ = std::make_shared<ComposeScreenController>(
            "New Message", [weak] { if (auto self = weak.lock()) self->userCancelled(); },
            [weak] { if (auto self = weak.lock()) self->userSent(); });
        setViewControllers({screen_}, false);
    }
    std::string to;
    for (const auto& r : message_.recipients) to += (to.empty() ? "" : ", ") + r;
    std::vector<std::pair<std::string, std::string>> lines{{"To", to}};
    if (!message_.subject.empty()) lines.emplace_back("Subject", message_.subject);
    // The body has an empty label and is listed even when empty, while an empty subject gets no
    // line.
    lines.emplace_back("", message_.body);
    for (const auto& name : message_.attachmentNames) lines.emplace_back("Attachment", name);
    screen_->setLines(lines);
}

void MFMessageComposeViewController::setRecipients(std::vector<std::string> recipients) {
    message_.recipients = std::move(recipients);
    refresh();
}

void MFMessageComposeViewController::setBody(std::string body) {
    message_.body = std::move(body);
    refresh();
}

void MFMessageComposeViewController::setSubject(std::string subject) {
    message_.subject = std::move(subject);
    refresh();
}

bool MFMessageComposeViewController::addAttachmentData(Bytes, std::string, std::string fileName) {
    message_.attachmentNames.push_back(std::move(fileName));
    refresh();
    return true;
}

void MFMessageComposeViewController::loadView() {
    // Builds the screen before the base class loads its view, for a composer on which no setter
    // was called.
    refresh();
    UINavigationController::loadView();
}

void MFMessageComposeViewController::userCancelled() { finish(MessageComposeResult::Cancelled); }

void MFMessageComposeViewController::userSent() {
    if (finished_) return;  // a composer sends once
    sentTexts().push_back(message_);
    finish(MessageComposeResult::Sent);
}

void MFMessageComposeViewController::finish(MessageComposeResult result) {
    if (finished_) return;
    // Set before the delegate is called, so a cancel or send made from inside the callback returns
    // at once.
    finished_ = true;
    // The delegate may drop the last other reference to the composer; this one keeps it alive
    // until the call returns.
    auto keep = shared_from_this();
    if (auto d = messageComposeDelegate()) d->messageComposeViewControllerDidFinishWithResult(*this, result);
}

}  // namespace platform
