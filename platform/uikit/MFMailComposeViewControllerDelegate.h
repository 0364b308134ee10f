#pragma once

#include <optional>

#include "platform/foundation/Error.h"

namespace platform {

enum class MFMailComposeResult { Cancelled = 0, Saved, Sent, Failed };

class MFMailComposeViewController;

// Told when the user is done with the composer; the delegate dismisses it.
class MFMailComposeViewControllerDelegate {
public:
    virtual ~MFMailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinishWithResultError(MFMailComposeViewController&, MFMailComposeResult,
                                                               const std::optional<Error>&) {}
};

}  // namespace platform
