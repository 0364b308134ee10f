/*
 * Collects a mail in memory, shows it as lines on a compose screen and, on send, writes it to the
 * outbox and tells the delegate the outcome. Each setter changes mail_ and calls refresh, which
 * rebuilds all the lines. The screen's callbacks lead to userCancelled and userSent, and both
 * report through finish, which lets one result out per composer. The canSend flag and the list of
 * sent mails are shared by all composers in the process.
 */
#include "platform/uikit/MFMailComposeViewController.h"

#include <atomic>

#include "platform/log/DDLog.h"
#include "platform/uikit/ComposeScreenController.h"

namespace platform {

namespace {

std::atomic<bool> canSend{true};

std::vector<MFMailComposeViewController::SentMail>& sent() {
    static std::vector<MFMailComposeViewController::SentMail> mails;
    return mails;
}

// The comma depends on out being non-empty, so an empty list gives an empty string and the first
// entry gets no comma before it.
std::string joined(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& s : list) out += (out.empty() ? "" : ", ") + s;
    return out;
}

}  // namespace

bool MFMailComposeViewController::canSendMail() { return canSend.load(); }

void MFMailComposeViewController::setCanSendMail(bool can) { canSend = can; }

// This is the live list, not a copy: a later send or clearSentMails changes it and can invalidate
// references to its elements.
const std::vector<MFMailComposeViewController::SentMail>& MFMailComposeViewController::sentMails() { return sent(); }

void MFMailComposeViewController::clearSentMails() { sent().clear(); }

MFMailComposeViewController::MFMailComposeViewController() = default;

// The first call needs the composer to be held by a shared_ptr already, so a setter must not be
// called from a constructor.
void MFMailComposeViewController::refresh() {
    // The compose screen is made on the first change, once the composer is
    // owned and can hand out weak references to itself.
    if (!screen_) {
        // The composer owns the screen and the screen keeps these callbacks; a strong capture
        // would form a cycle and neither would be freed.
        std::weak_ptr<MFMailComposeViewController> weak =
            std::static_pointer_cast<MFMailComposeViewController>(shared_from_this());
        screen_ = std::make_shared<ComposeScreenController>(
            "New Message", [weak] { if (auto self = weak.lock()) self->userCancelled(); },
            [weak] { if (auto self = weak.lock()) self->userSent(); });
        setViewControllers({screen_}, false);
    }
    // To and Subject are shown even when empty, Cc and Bcc only when they have recipients.
    std::vector<std::pair<std::string, std::string>> lines{{"To", joined(mail_.toRecipients)}};
    if (!mail_.ccRecipients.empty()) lines.emplace_back("Cc", joined(mail_.ccRecipients));
    if (!mail_.bccRecipients.empty()) lines.emplace_back("Bcc", joined(mail_.bccRecipients));
    lines.emplace_back("Subject", mail_.subject);
    lines.emplace_back("", mail_.bodyIsHTML ? "(HTML) " + mail_.body : mail_.body);
    for (const auto& a : mail_.attachments) {
        std::error_code ec;
        // With an error code passed, file_size does not throw on a missing file but returns a huge
        // value, so the line below prints 0 when ec is set.
        const auto size = a.file ? static_cast<std::size_t>(std::filesystem::file_size(*a.file, ec)) : a.data.size();
        lines.emplace_back("Attachment", a.fileName + " (" + std::to_string(ec ? 0 : size) + " bytes)");
    }
    screen_->setLines(lines);
    screen_->setTitle(mail_.subject.empty() ? std::optional<std::string>("New Message") : mail_.subject);
}

void MFMailComposeViewController::setToRecipients(std::vector<std::string> recipients) {
    mail_.toRecipients = std::move(recipients);
    refresh();
}

void MFMailComposeViewController::setCcRecipients(std::vector<std::string> recipients) {
    mail_.ccRecipients = std::move(recipients);
    refresh();
}

void MFMailComposeViewController::setBccRecipients(std::vector<std::string> recipients) {
    mail_.bccRecipients = std::move(recipients);
    refresh();
}

void MFMailComposeViewController::setSubject(std::string subject) {
    mail_.subject = std::move(subject);
    refresh();
}

void MFMailComposeViewController::setMessageBody(std::string body, bool isHTML) {
    mail_.body = std::move(body);
    mail_.bodyIsHTML = isHTML;
    refresh();
}

void MFMailComposeViewController::addAttachmentData(Bytes data, std::string mimeType, std::string fileName) {
    mail_.attachments.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
    refresh();
}

void MFMailComposeViewController::addAttachmentFile(std::filesystem::path file, std::string mimeType,
                                                    std::string fileName) {
    // Only the path is stored and data stays empty; refresh picks the way to get the size by
    // whether file is set.
    mail_.attachments.push_back({Bytes(), std::move(mimeType), std::move(fileName), std::move(file)});
    refresh();
}

void MFMailComposeViewController::loadView() {
    // Makes the screen even when no setter was called, so the navigation controller has its root
    // before its view loads.
    refresh();
    UINavigationController::loadView();
}

void MFMailComposeViewController::userCancelled() { finish(MFMailComposeResult::Cancelled, std::nullopt); }

void MFMailComposeViewController::userSent() {
    // The check in finish would come too late here: a second send would already have written
    // another file and added to the sent list.
    if (finished_) return;  // a composer sends once
    Error error;
    auto file = MailOutbox::write(mail_, &error);
    if (!file) {
        DDLogError("The mail could not be put in the outbox: {}", error.localizedDescription());
        // A failed write also ends this composer, so another try needs a new one.
        finish(MFMailComposeResult::Failed, error);
        return;
    }
    // Recorded before finish, so the delegate already finds the mail in sentMails.
    sent().push_back({mail_, *file});
    finish(MFMailComposeResult::Sent, std::nullopt);
}

void MFMailComposeViewController::finish(MFMailComposeResult result, const std::optional<Error>& error) {
    if (finished_) return;
    // Set before the delegate is called, so a cancel or send triggered from inside that call
    // returns at once.
    finished_ = true;
    // The delegate may drop the last owner of the composer; this reference keeps it alive until
    // the call returns.
    auto keep = shared_from_this();
    if (auto d = mailComposeDelegate()) d->mailComposeControllerDidFinishWithResultError(*this, result, error);
}

}  // namespace platform
