#pragma once

namespace platform {

enum class MessageComposeResult { Cancelled = 0, Sent, Failed };

class MFMessageComposeViewController;

// Told when the user is done with the composer; the delegate dismisses it.
class MFMessageComposeViewControllerDelegate {
public:
    virtual ~MFMessageComposeViewControllerDelegate() = default;
    virtual void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController&, MessageComposeResult) {}
};

}  // namespace platform
